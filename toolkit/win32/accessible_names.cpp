#include "toolkit/win32/accessible_names.h"

#include <initguid.h>  // the service's class and property ids, defined here once

#include <oleacc.h>

namespace vel::win32 {

AccessibleNames::~AccessibleNames() {
  if (services_) services_->Release();
}

IAccPropServices* AccessibleNames::Services() {
  if (tried_) return services_;
  tried_ = true;
  // The user-interface thread's apartment; already set up (in either model) is fine too. It
  // stays for the rest of the process, which ends without tearing COM down.
  const HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (FAILED(init) && init != RPC_E_CHANGED_MODE) return nullptr;
  void* services = nullptr;
  if (SUCCEEDED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                                 IID_IAccPropServices, &services)))
    services_ = static_cast<IAccPropServices*>(services);
  return services_;
}

bool AccessibleNames::Set(HWND hwnd, const std::string& name, const std::string& description) {
  IAccPropServices* services = Services();
  if (!services || !hwnd) return false;
  const std::wstring n = Widen(name), d = Widen(description);
  const bool named = SUCCEEDED(
      services->SetHwndPropStr(hwnd, OBJID_CLIENT, CHILDID_SELF, PROPID_ACC_NAME, n.c_str()));
  const bool described = SUCCEEDED(services->SetHwndPropStr(hwnd, OBJID_CLIENT, CHILDID_SELF,
                                                            PROPID_ACC_DESCRIPTION, d.c_str()));
  return named && described;
}

}  // namespace vel::win32
