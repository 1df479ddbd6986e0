// A registry of its own with the authoring component and the converter
// component registered, the calling thread initialised, and HOME and the
// documents folder (with its "Morvane" folder for the log) in a temporary
// folder of the test.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "components/authoring/documents_folder.h"
#include "components/authoring/interfaces.h"
#include "platform/com/comptr.h"
#include "platform/com/connection.h"
#include "platform/com/object.h"
#include "platform/com/runtime.h"
#include "tests/components/authoring/progress_record.h"
#include "tests/support/component_environment.h"
#include "tests/support/temp_folder.h"

namespace morvane::authoring::test {

using morvane::test::ReadFile;
using morvane::test::TempFolder;
using morvane::test::UseHome;

// Receives the project's Progress events, records each state and answers
// with what `answer` returns (the state itself by default).
class ProgressSink final : public morvane::com::Object<ProgressSink, _IDVDCreaterEvents> {
public:
    std::vector<int16_t> events;
    ProgressRecord heard; // the same values with the time each came
    std::function<int16_t(int16_t)> answer;

    HRESULT GetTypeInfoCount(uint32_t* count) override {
        if (count)
            *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(uint32_t, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, OLECHAR**, uint32_t, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID id, REFIID, LCID, uint16_t flags, DISPPARAMS* params, VARIANT*,
                   EXCEPINFO*, uint32_t*) override {
        if (id != DISPID_Progress || flags != DISPATCH_METHOD || !params || params->cArgs != 1 ||
            params->rgvarg[0].vt != (VT_I2 | VT_BYREF))
            return DISP_E_MEMBERNOTFOUND;
        int16_t* state = params->rgvarg[0].piVal;
        events.push_back(*state);
        heard.Add(*state);
        if (answer)
            *state = answer(*state);
        return S_OK;
    }
};

class VobrixTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseHome(root.Path());
        std::filesystem::create_directories(root / "Documents/Morvane");
        std::filesystem::create_directories(root / "registry");
        runtime.emplace();
        ASSERT_EQ(runtime->Result(), S_OK);
        // Both component libraries stay mapped for the whole process: the
        // runtime unloads them when the thread leaves, and the libraries they
        // bring in (GLib, Pango, FFmpeg) allocate in their load-time
        // initialisers, which the leak checker would otherwise report once the
        // code that refers to those blocks is gone.
        ASSERT_TRUE(morvane::test::RegisterComponents(root / "registry",
                                                      {VOBRIX_LIB, PELLIMORE_LIB}, true));
    }
    void TearDown() override {
        sink = nullptr;
        runtime.reset();
    }

    // A new project by its ProgID, with a sink connected to its events.
    morvane::com::ComPtr<IDVDCreater> NewProject(bool withSink = true) {
        CLSID clsid{};
        EXPECT_EQ(CLSIDFromProgID(u"Vobrix.DVDCreater", &clsid), S_OK);
        morvane::com::ComPtr<IDVDCreater> project;
        EXPECT_EQ(morvane::com::CreateInstance(clsid, project), S_OK);
        if (withSink && project) {
            morvane::com::ComPtr<IConnectionPointContainer> container;
            EXPECT_EQ(project.As(container), S_OK);
            morvane::com::ComPtr<IConnectionPoint> point;
            EXPECT_EQ(container->FindConnectionPoint(DIID__IDVDCreaterEvents, point.Put()), S_OK);
            sink = new ProgressSink;
            uint32_t cookie = 0;
            EXPECT_EQ(point->Advise(sink->Identity(), &cookie), S_OK);
        }
        return project;
    }

    std::string LogText() const {
        return ReadFile(root / ("Documents/Morvane/" + HostProgramName() + "_log.txt"));
    }

    TempFolder root;
    std::optional<morvane::test::RuntimeScope> runtime;
    morvane::com::ComPtr<ProgressSink> sink;
};

} // namespace morvane::authoring::test
