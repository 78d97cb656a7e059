// Layout of the about window.
#pragma once

#include <string>

#include "toolkit/layout.h"

namespace vel {

// The second site address shown under the developer's one: none for now.
inline constexpr const char* kSecondSiteAddress = "";

// siteAddress follows "Сайт разработчика: " in Label1; secondAddress is Label2's text.
FormLayout AboutLayout(const std::string& siteAddress,
                       const std::string& secondAddress = kSecondSiteAddress);

}  // namespace vel
