// Component libraries registered into a registry folder of the test's own,
// and the component runtime entered on the calling thread.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <string>

#include <dlfcn.h>

#include "platform/com/error_description.h"
#include "platform/com/registration.h"
#include "platform/com/runtime.h"

namespace morvane::test {

// Points MORVANE_REGISTRY_DIR at `registryFolder` and registers each library
// there. With `keepLoaded` every library is also held open until the process
// ends, so that registering (which loads and unloads it) never unloads a
// library a test still uses.
inline ::testing::AssertionResult RegisterComponents(const std::string& registryFolder,
                                                     std::initializer_list<const char*> libraries,
                                                     bool keepLoaded = false) {
    if (::setenv("MORVANE_REGISTRY_DIR", registryFolder.c_str(), 1) != 0)
        return ::testing::AssertionFailure() << "setenv failed";
    for (const char* library : libraries) {
        if (keepLoaded && !::dlopen(library, RTLD_NOW | RTLD_LOCAL))
            return ::testing::AssertionFailure() << ::dlerror();
        const HRESULT hr = morvane::com::RegisterLibrary(library, false);
        if (FAILED(hr))
            return ::testing::AssertionFailure()
                   << library << ": " << morvane::com::TakeErrorDescription();
    }
    return ::testing::AssertionSuccess();
}

// The runtime entered for the life of the object.
class RuntimeScope {
public:
    RuntimeScope() : result_(CoInitialize()) {}
    ~RuntimeScope() {
        if (SUCCEEDED(result_))
            CoUninitialize();
    }
    RuntimeScope(const RuntimeScope&) = delete;
    RuntimeScope& operator=(const RuntimeScope&) = delete;
    HRESULT Result() const { return result_; }

private:
    HRESULT result_;
};

} // namespace morvane::test
