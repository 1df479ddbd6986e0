// The converter as the project uses it: registered in the registry, created
// by ProgID through the runtime, driven by its interface and through IDispatch.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include "media_fixtures.h"
#include "platform/com/bstr.h"
#include "platform/com/comptr.h"
#include "platform/com/registration.h"
#include "platform/com/runtime.h"
#include "platform/com/variant.h"
#include "components/videoconverter/ivideoconverter.h"
#include "components/videoconverter/path_text.h"

namespace {

using namespace std::chrono_literals;
using morvane::com::Bstr;
using morvane::com::ComPtr;
using morvane::videoconverter::testing::FreshFolder;
using morvane::videoconverter::testing::Generated;
using morvane::videoconverter::testing::ReadFacts;
using morvane::videoconverter::testing::RunTool;
namespace fs = std::filesystem;

// A bit far above any real frame width, added to the width argument. The converted file is still
// 720 pixels wide and carries MPEG-2 aspect code 3 (16:9), so the component reads this bit as a
// flag and not as part of the size.
constexpr int32_t kWide = 1 << 30;

// A two-second 320x240 clip at 30 frames per second, with H.264 video and a 44.1 kHz AAC tone.
// Generated keys the file by these arguments, so every call after the first returns the same file.
std::string Clip() {
    return Generated("h264_aac.mp4",
                     {"-f", "lavfi", "-i", "testsrc2=s=320x240:r=30:d=2", "-f", "lavfi", "-i",
                      "sine=f=440:sample_rate=44100:d=2", "-c:v", "libx264", "-preset", "ultrafast",
                      "-pix_fmt", "yuv420p", "-c:a", "aac"});
}

// Gives each test its own output folder and registry, with the converter library registered in it.
// The order is fixed: first the registry variable and its folder, then RegisterLibrary, then
// CoInitialize. TearDown ends the runtime and then deletes the folder, registry included.
class Component : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = FreshFolder("component");
        ::setenv("MORVANE_REGISTRY_DIR", (dir_ + "/registry").c_str(), 1);
        fs::create_directories(dir_ + "/registry");
        // The second argument false registers the library. The tests pass true where they
        // unregister it, and after that ProgID lookups fail.
        ASSERT_EQ(morvane::com::RegisterLibrary(PELLIMORE_LIB, false), S_OK);
        ASSERT_TRUE(SUCCEEDED(CoInitialize()));
    }
    void TearDown() override {
        CoUninitialize();
        fs::remove_all(dir_);
    }

    // Goes the way a caller does: from the unversioned ProgID to the CLSID, then to an instance.
    // The checks are EXPECT rather than ASSERT, so after a failure it still returns, with an empty
    // pointer that each caller stops on through ASSERT_TRUE(c).
    ComPtr<IVideoConverter> Create() {
        CLSID clsid{};
        EXPECT_EQ(CLSIDFromProgID(Bstr("Pellimore.VideoConverter").get(), &clsid), S_OK);
        ComPtr<IVideoConverter> converter;
        EXPECT_EQ(
            CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IVideoConverter, converter.PutVoid()),
            S_OK);
        return converter;
    }

    // Polls as the project does, every 50 ms until -1.0; a failure ends the wait.
    HRESULT WaitForEnd(IVideoConverter* c, std::vector<double>* seen = nullptr) {
        for (;;) {
            double t = 0.0;
            const HRESULT hr = c->GetTimeProcessed(&t);
            // There is no time limit: only a failed HRESULT or a reading of exactly -1.0 ends the
            // loop. That HRESULT is what the caller gets, S_OK for a normal end.
            if (FAILED(hr) || t == -1.0)
                return hr;
            // The final -1.0 is never recorded, so callers that check the order and range of the
            // readings see only times.
            if (seen)
                seen->push_back(t);
            std::this_thread::sleep_for(50ms);
        }
    }

    std::string dir_;
};

// Both the versioned and the unversioned ProgID resolve to the same CLSID. Unregistering removes
// the names and the class alike, so creation by CLSID then gives REGDB_E_CLASSNOTREG.
TEST_F(Component, RegistersBothProgIdsAndUnregistersThem) {
    CLSID clsid{};
    ASSERT_EQ(CLSIDFromProgID(Bstr("Pellimore.VideoConverter.1").get(), &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_CVideoConverter);
    ASSERT_EQ(CLSIDFromProgID(Bstr("Pellimore.VideoConverter").get(), &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_CVideoConverter);
    ASSERT_EQ(morvane::com::RegisterLibrary(PELLIMORE_LIB, true), S_OK);
    EXPECT_TRUE(FAILED(CLSIDFromProgID(Bstr("Pellimore.VideoConverter").get(), &clsid)));
    ComPtr<IVideoConverter> none;
    EXPECT_EQ(CoCreateInstance(CLSID_CVideoConverter, nullptr, CLSCTX_ALL, IID_IVideoConverter,
                               none.PutVoid()),
              REGDB_E_CLASSNOTREG);
}

TEST_F(Component, ConvertsATitleTheWayTheProjectDrivesIt) {
    ComPtr<IVideoConverter> c = Create();
    ASSERT_TRUE(c);
    ASSERT_EQ(c->Open(Bstr(Clip()).get()), S_OK);
    // The project's defaults: 6000 (read as kbit/s) and 128000 bit/s.
    ASSERT_EQ(c->SetOutputVideoFormat(12, 720 + kWide, 480, 29.970029970029973, 6000), S_OK);
    ASSERT_EQ(c->SetOutputAudioFormat(2, 128000, 48000, 2), S_OK);
    const std::string output = dir_ + "/movie_0.mpg";
    // Save returns once the conversion has started, not when it ends, and the progress is then
    // read by polling.
    ASSERT_EQ(c->Save(Bstr(output).get()), S_OK);
    double duration = 0.0;
    ASSERT_EQ(c->get_Duration(&duration), S_OK);
    // The source was generated two seconds long, so Duration must come within 0.05 s of 2.0.
    EXPECT_NEAR(duration, 2.0, 0.05);
    std::vector<double> seen;
    ASSERT_EQ(WaitForEnd(c.get(), &seen), S_OK);
    // Readings may repeat but never go back, and each lies between 0 and the source duration.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    for (double t : seen) {
        EXPECT_GE(t, 0.0);
        EXPECT_LE(t, duration);
    }
    // Done stays done.
    double t = 0.0;
    // After the end, a further poll still succeeds and still reads -1.0, so a caller that polls
    // once more sees no error.
    EXPECT_EQ(c->GetTimeProcessed(&t), S_OK);
    EXPECT_EQ(t, -1.0);
    const auto facts = ReadFacts(output);
    ASSERT_EQ(facts.video.size(), 1u);
    EXPECT_EQ(facts.video[0].width, 720);
    // The code comes from the first MPEG-2 sequence header (see ReadFacts). 3 means 16:9, the
    // shape the width flag asked for.
    EXPECT_EQ(facts.mpeg2AspectCode, 3);
    ASSERT_EQ(facts.audio.size(), 1u);
    EXPECT_EQ(facts.audio[0].codec, "ac3");
    // At about 6 Mbit/s, two seconds come to some 1.5 MB, so 100000 bytes is a low floor that only
    // shows real pictures were written.
    EXPECT_GT(fs::file_size(output), 100000u);
}

// A name whose bytes are not UTF-8 comes as lone surrogates U+DC80..U+DCFF,
// one per byte; the component opens and writes exactly those bytes.
TEST_F(Component, OpensAndWritesNamesThatAreNotUtf8) {
    // The bytes 0xE9 and 0xFF cannot stand alone in UTF-8, so both names must go through the
    // lone-surrogate form.
    const std::string input = dir_ + "/f\xe9te \xff.mp4";
    fs::copy_file(Clip(), input);
    const std::string output = dir_ + "/f\xe9te \xff.mpg";
    // Builds the BSTR by hand from PathToUtf16's units, with an explicit length, so the component
    // gets the surrogates themselves. The check confirms that byte 0xFF became U+DCFF.
    auto text = [](const std::string& bytes) {
        const std::u16string units = morvane::videoconverter::PathToUtf16(bytes);
        EXPECT_NE(units.find(u'\xdcff'), std::u16string::npos);
        return Bstr::Adopt(SysAllocStringLen(units.data(), static_cast<uint32_t>(units.size())));
    };
    ComPtr<IVideoConverter> c = Create();
    ASSERT_TRUE(c);
    ASSERT_EQ(c->Open(text(input).get()), S_OK);
    ASSERT_EQ(c->Save(text(output).get()), S_OK);
    ASSERT_EQ(WaitForEnd(c.get()), S_OK);
    // The output must exist under the very bytes of the name given, so the way back from UTF-16
    // loses nothing.
    EXPECT_TRUE(fs::is_regular_file(output));
    EXPECT_EQ(ReadFacts(output).video.size(), 1u);
}

// A file that is not video and an empty path are refused with S_FALSE, which is a success code,
// while a null pointer is an error. Every method here that takes a pointer rejects null the same
// way.
TEST_F(Component, RefusesWhatIsNotVideoAndRejectsBrokenCalls) {
    ComPtr<IVideoConverter> c = Create();
    ASSERT_TRUE(c);
    const std::string text = dir_ + "/notes.txt";
    std::ofstream(text) << "not a video\n";
    EXPECT_EQ(c->Open(Bstr(text).get()), S_FALSE);
    EXPECT_EQ(c->Open(Bstr("").get()), S_FALSE);
    EXPECT_EQ(c->Open(nullptr), E_POINTER);
    // Starting at 1.0 shows that get_Duration writes 0.0 after a refused Open, instead of leaving
    // the variable as it was.
    double d = 1.0;
    EXPECT_EQ(c->get_Duration(&d), S_OK);
    EXPECT_EQ(d, 0.0);
    EXPECT_EQ(c->get_Duration(nullptr), E_POINTER);
    EXPECT_EQ(c->GetTimeProcessed(nullptr), E_POINTER);
    EXPECT_EQ(c->Save(nullptr), E_POINTER);
    // Nothing open: Save fails, and so does polling, so no caller waits forever.
    EXPECT_TRUE(FAILED(c->Save(Bstr(dir_ + "/out.mpg").get())));
    EXPECT_TRUE(FAILED(WaitForEnd(c.get())));
    EXPECT_FALSE(fs::exists(dir_ + "/out.mpg"));
    // Close with nothing converting still succeeds.
    EXPECT_EQ(c->Close(), S_OK);
}

// Save's own result is not checked, so the failure may show either there or in the first poll.
// What is required is that polling fails and that none of the missing folders gets created.
TEST_F(Component, AnUnwritableOutputMakesPollingFail) {
    ComPtr<IVideoConverter> c = Create();
    ASSERT_TRUE(c);
    ASSERT_EQ(c->Open(Bstr(Clip()).get()), S_OK);
    (void)c->Save(Bstr(dir_ + "/missing/folder/movie_0.mpg").get());
    EXPECT_TRUE(FAILED(WaitForEnd(c.get())));
    EXPECT_FALSE(fs::exists(dir_ + "/missing"));
}

// Uses a 30-second source, so the conversion is still running when Close is called.
TEST_F(Component, CloseStopsTheConversionAndDeletesTheOutput) {
    const std::string input = Generated(
        "long_640x360.mp4", {"-f", "lavfi", "-i", "testsrc2=s=640x360:r=30:d=30", "-f", "lavfi",
                             "-i", "sine=f=440:sample_rate=48000:d=30", "-c:v", "libx264",
                             "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac"});
    ComPtr<IVideoConverter> c = Create();
    ASSERT_TRUE(c);
    ASSERT_EQ(c->Open(Bstr(input).get()), S_OK);
    ASSERT_EQ(c->Save(Bstr(dir_ + "/movie_0.mpg").get()), S_OK);
    double t = 0.0;
    // Waits for at least 0.3 s of progress. The loop also stops on a failed poll or on -1.0; a
    // -1.0 is below 0.3 and fails the ASSERT below.
    while (SUCCEEDED(c->GetTimeProcessed(&t)) && t >= 0.0 && t < 0.3)
        std::this_thread::sleep_for(10ms);
    ASSERT_GE(t, 0.3);
    EXPECT_EQ(c->Close(), S_OK);
    // After Close only the registry folder may remain: the half-written output is gone and nothing
    // else was left behind.
    for (const auto& e : fs::directory_iterator(dir_))
        EXPECT_EQ(e.path().filename(), "registry");
    // The source stays open: the same title converts again afterwards.
    ASSERT_EQ(c->Open(Bstr(Clip()).get()), S_OK);
    ASSERT_EQ(c->Save(Bstr(dir_ + "/movie_0.mpg").get()), S_OK);
    EXPECT_EQ(WaitForEnd(c.get()), S_OK);
}

// Late binding as a script would use it: names resolve through GetIDsOfNames, and calls go through
// Invoke with VARIANT arguments.
TEST_F(Component, AnswersThroughIDispatch) {
    ComPtr<IVideoConverter> c = Create();
    ASSERT_TRUE(c);
    ComPtr<IDispatch> dispatch;
    ASSERT_EQ(c->QueryInterface(IID_IDispatch, dispatch.PutVoid()), S_OK);

    // A name that does not resolve fails the EXPECT and returns -1, so the Invoke that follows
    // fails too, without stopping the test.
    auto idOf = [&](const char* name) {
        Bstr n(name);
        OLECHAR* names[] = {n.get()};
        DISPID id = -1;
        EXPECT_EQ(dispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), S_OK);
        return id;
    };
    // Open(path) by name.
    Bstr path(Clip());
    VARIANT arg;
    VariantInit(&arg);
    arg.vt = VT_BSTR;
    // The VARIANT borrows path's BSTR and VariantClear is never called on it, so path alone frees
    // it. arg must not be used after path is gone.
    arg.bstrVal = path.get();
    // The fields are the arguments, the named-argument ids, the argument count and the named
    // count: here, one positional argument.
    DISPPARAMS params{&arg, nullptr, 1, 0};
    EXPECT_EQ(dispatch->Invoke(idOf("Open"), IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD,
                               &params, nullptr, nullptr, nullptr),
              S_OK);
    // Duration as a property.
    VARIANT result;
    VariantInit(&result);
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    ASSERT_EQ(dispatch->Invoke(idOf("Duration"), IID_NULL, LOCALE_USER_DEFAULT,
                               DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr),
              S_OK);
    // Duration comes back as a double; a VT_R8 result owns nothing, so result needs no clearing.
    EXPECT_EQ(result.vt, VT_R8);
    EXPECT_NEAR(result.dblVal, 2.0, 0.05);
    // SetOutputVideoFormat with all five arguments (last first).
    VARIANT args[5];
    for (VARIANT& v : args)
        VariantInit(&v);
    args[4].vt = VT_I4, args[4].lVal = 12;
    args[3].vt = VT_I4, args[3].lVal = 720;
    args[2].vt = VT_I4, args[2].lVal = 576;
    args[1].vt = VT_R8, args[1].dblVal = 25.0;
    // Here the bitrate is given in bit/s, and the format rules keep it as is. This 720 carries no
    // widescreen bit.
    args[0].vt = VT_I4, args[0].lVal = 5000000;
    DISPPARAMS five{args, nullptr, 5, 0};
    EXPECT_EQ(dispatch->Invoke(idOf("SetOutputVideoFormat"), IID_NULL, LOCALE_USER_DEFAULT,
                               DISPATCH_METHOD, &five, nullptr, nullptr, nullptr),
              S_OK);
    // The remaining methods are only looked up: each must resolve to an id, and the ids are not
    // used.
    idOf("SetOutputAudioFormat");
    idOf("SetTimeInterval");
    idOf("GetTimeProcessed");
    idOf("Close");
    idOf("Save");
}

// Drops the last reference in the middle of a conversion. After CoFreeUnusedLibraries the
// loaded-library count must be zero and the unfinished output must be gone.
TEST_F(Component, TheLibraryUnloadsWhenTheLastObjectIsGone) {
    {
        ComPtr<IVideoConverter> c = Create();
        ASSERT_TRUE(c);
        ASSERT_EQ(c->Open(Bstr(Clip()).get()), S_OK);
        ASSERT_EQ(c->Save(Bstr(dir_ + "/movie_0.mpg").get()), S_OK);
        // Released while converting: the conversion stops with the object.
    }
    CoFreeUnusedLibraries();
    EXPECT_EQ(morvane::com::LoadedLibraryCount(), 0u);
    EXPECT_FALSE(fs::exists(dir_ + "/movie_0.mpg"));
}

TEST_F(Component, TheToolConvertsAndExplainsFailures) {
    const std::string output = dir_ + "/pal.mpg";
    // The command-line tool with PAL and 4:3 must give 576 lines and aspect code 2, which is 4:3
    // in MPEG-2.
    auto ok = RunTool({PELLIMORE_CONVERT, "--pal", "--4x3", "--video-bitrate", "5000000",
                       "--audio-bitrate", "224000", Clip(), output});
    EXPECT_EQ(ok.exitCode, 0) << ok.output;
    const auto facts = ReadFacts(output);
    ASSERT_EQ(facts.video.size(), 1u);
    EXPECT_EQ(facts.video[0].height, 576);
    EXPECT_EQ(facts.mpeg2AspectCode, 2);

    const std::string text = dir_ + "/notes.txt";
    std::ofstream(text) << "not a video\n";
    auto refused = RunTool({PELLIMORE_CONVERT, text, dir_ + "/x.mpg"});
    // Exit code 1 comes with a message, for a refused input or a failed conversion. A bad argument
    // value gives 2.
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.output.find("not a video file"), std::string::npos) << refused.output;

    auto unwritable = RunTool({PELLIMORE_CONVERT, Clip(), dir_ + "/missing/x.mpg"});
    EXPECT_EQ(unwritable.exitCode, 1);
    EXPECT_NE(unwritable.output.find("failed"), std::string::npos) << unwritable.output;

    auto usage = RunTool({PELLIMORE_CONVERT, "--size", "big", Clip(), dir_ + "/x.mpg"});
    EXPECT_EQ(usage.exitCode, 2);

    // RunTool passes the whole environment on, so the tool sees this test's registry variable and
    // finds the class gone.
    ASSERT_EQ(morvane::com::RegisterLibrary(PELLIMORE_LIB, true), S_OK);
    auto unregistered = RunTool({PELLIMORE_CONVERT, Clip(), dir_ + "/x.mpg"});
    EXPECT_EQ(unregistered.exitCode, 1);
    EXPECT_NE(unregistered.output.find("not registered"), std::string::npos) << unregistered.output;
    // None of the failing runs leaves x.mpg behind.
    EXPECT_FALSE(fs::exists(dir_ + "/x.mpg"));
}

} // namespace
