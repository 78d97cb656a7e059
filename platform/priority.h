// The program raises its own priority once at start so that the meter keeps ticking under load.
#pragma once

namespace vel {

// Thread to highest and process to high priority; best effort, failures ignored.
void RaisePlatformPriority();

}  // namespace vel
