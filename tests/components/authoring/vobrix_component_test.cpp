// The component as a client sees it: registration, creation by ProgID, the
// project's and titles' interfaces, late binding and the library's lifetime.
#include <dlfcn.h>

#include <cmath>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "components/authoring/interfaces.h"
#include "platform/com/bstr.h"
#include "platform/com/error_description.h"
#include "platform/com/variant.h"
#include "platform/registry/registry.h"
#include "platform/version/version.h"
#include "tests/components/authoring/test_media.h"
#include "tests/components/authoring/vobrix_fixture.h"

namespace morvane::authoring {
namespace {

using morvane::com::Bstr;
using morvane::com::ComPtr;
using morvane::registry::Key;
using morvane::registry::Root;

namespace fs = std::filesystem;

// Builds on VobrixTest, whose root folder and NewProject are used below, and adds helpers for
// making clips, asking whether the library could unload, and reading a title's caption.
class VobrixComponentTest : public test::VobrixTest {
protected:
    // A small source clip, made once per test that needs it.
    std::string Clip(const std::string& name, double seconds = 1.0, bool pal = false) {
        // A failed MakeClip is recorded as a test failure, but the path is still returned and the
        // calling test goes on.
        std::string path = root / name;
        EXPECT_TRUE(test::MakeClip(path, seconds, pal, false));
        return path;
    }
    HRESULT CanUnloadNow() {
        // RTLD_NOLOAD only finds the library if it is already loaded and never loads it, so E_FAIL
        // here means not loaded; dlclose drops the reference this dlopen added.
        void* handle = ::dlopen(VOBRIX_LIB, RTLD_NOW | RTLD_NOLOAD);
        if (!handle)
            return E_FAIL;
        auto fn = reinterpret_cast<HRESULT (*)()>(::dlsym(handle, "DllCanUnloadNow"));
        // DllCanUnloadNow gives S_OK once nothing from the library is held and S_FALSE otherwise;
        // a missing symbol yields E_FAIL.
        HRESULT hr = fn ? fn() : E_FAIL;
        ::dlclose(handle);
        return hr;
    }
    // Captions are read through wizard 1, the simple text menu wizard, by the title's index in the
    // project.
    std::string Caption(IDVDCreater& project, int32_t index) {
        ComPtr<IUnknown> wizard;
        EXPECT_EQ(project.GetWizard(1, wizard.Put()), S_OK);
        ComPtr<IWizardDVDSimpleTextMenu> text;
        EXPECT_EQ(wizard.As(text), S_OK);
        Bstr value;
        EXPECT_EQ(text->GetMovieCaption(index, value.Out()), S_OK);
        return value.Utf8();
    }
};

TEST_F(VobrixComponentTest, RegistrationWritesEveryClassTheAppIdAndTheTypeLibrary) {
    struct Class {
        const char* progId;
        const char* versionIndependent;
        const char* friendly;
        CLSID clsid;
    };
    const Class classes[] = {
        {"Vobrix.MovieParams.1", "Vobrix.MovieParams", "CMovieParams Object", CLSID_CMovieParams},
        {"Vobrix.ZEMButton.1", "Vobrix.ZEMButton", "CZEMButton Object", CLSID_CZEMButton},
        {"Vobrix.MenuPage.1", "Vobrix.MenuPage", "CMenuPage Object", CLSID_CMenuPage},
        {"Vobrix.MenuCreater.1", "Vobrix.MenuCreater", "CMenuCreater Object", CLSID_CMenuCreater},
        {"Vobrix.DVDCreater.1", "Vobrix.DVDCreater", "CDVDCreater Object", CLSID_CDVDCreater},
        {"Vobrix.WizardDVDWithoutMe.1", "Vobrix.WizardDVDWithoutMenu",
         "CWizardDVDWithoutMenu Object", CLSID_CWizardDVDWithoutMenu},
        {"Vobrix.WizardDVDSimpleTex.1", "Vobrix.WizardDVDSimpleTextM",
         "CWizardDVDSimpleTextMenu Object", CLSID_CWizardDVDSimpleTextMenu},
    };
    // The same GUID serves as the AppID and as the type library's id, as the AppID and TypeLib
    // values checked below show.
    const std::string appId = "{AF9A9A41-7435-4727-92F8-373DEA0F6218}";
    // Registering a second time leaves one set of keys.
    ASSERT_EQ(morvane::com::RegisterLibrary(VOBRIX_LIB, false), S_OK);
    // Each class must resolve from both its versioned and version-independent ProgID to its CLSID,
    // with the friendly name as each key's default value.
    for (const Class& c : classes) {
        std::string clsid = morvane::com::ToString(c.clsid);
        for (const char* progId : {c.progId, c.versionIndependent}) {
            CLSID found{};
            EXPECT_EQ(CLSIDFromProgID(Bstr(progId).get(), &found), S_OK) << progId;
            EXPECT_EQ(found, c.clsid) << progId;
            auto key = Key::Open(Root::ClassesRoot, progId);
            ASSERT_TRUE(key) << progId;
            EXPECT_EQ(key->ReadString(""), c.friendly);
        }
        auto key = Key::Open(Root::ClassesRoot, "CLSID\\" + clsid);
        ASSERT_TRUE(key) << clsid;
        EXPECT_EQ(key->ReadString(""), c.friendly);
        EXPECT_EQ(key->ReadString("AppID"), appId);
        auto server = Key::Open(Root::ClassesRoot, "CLSID\\" + clsid + "\\InprocServer32");
        ASSERT_TRUE(server);
        // Both sides are canonicalised so a relative or linked path compares equal to the
        // registered one.
        EXPECT_EQ(fs::canonical(server->ReadString("")), fs::canonical(VOBRIX_LIB));
        EXPECT_EQ(server->ReadString("ThreadingModel"), "apartment");
        EXPECT_EQ(Key::Open(Root::ClassesRoot, "CLSID\\" + clsid + "\\ProgID")->ReadString(""),
                  c.progId);
        EXPECT_EQ(Key::Open(Root::ClassesRoot, "CLSID\\" + clsid + "\\TypeLib")->ReadString(""),
                  appId);
        // The version-independent ProgID's CurVer points at the versioned one, truncated names
        // included.
        EXPECT_EQ(Key::Open(Root::ClassesRoot, std::string(c.versionIndependent) + "\\CurVer")
                      ->ReadString(""),
                  c.progId);
    }
    EXPECT_EQ(Key::Open(Root::ClassesRoot, "AppID\\" + appId)->ReadString(""), "Vobrix");
    EXPECT_TRUE(Key::Open(Root::ClassesRoot, "TypeLib\\" + appId + "\\1.0"));
    EXPECT_TRUE(Key::Open(Root::ClassesRoot, "Interface\\{206FBFDD-821E-45D4-9433-BB6B0A5F2EA6}"));
    // The file version is compared as its comma-separated string.
    EXPECT_EQ(morvane::version::ReadFileVersion(VOBRIX_LIB), "1,1,1,113");

    // Passing true unregisters.
    ASSERT_EQ(morvane::com::RegisterLibrary(VOBRIX_LIB, true), S_OK);
    CLSID found{};
    EXPECT_NE(CLSIDFromProgID(u"Vobrix.DVDCreater", &found), S_OK);
    EXPECT_FALSE(
        Key::Open(Root::ClassesRoot, "CLSID\\" + morvane::com::ToString(CLSID_CDVDCreater)));
    // Unregistering removes only the component's own keys; the shared CLSID and AppID roots stay.
    EXPECT_TRUE(Key::Open(Root::ClassesRoot, "CLSID"));
    EXPECT_TRUE(Key::Open(Root::ClassesRoot, "AppID"));
    EXPECT_FALSE(Key::Open(Root::ClassesRoot, "AppID\\" + appId));
}

TEST_F(VobrixComponentTest, AProjectByProgIdHasItsMenuSetAndWizardsAndHoldsTheLibrary) {
    ComPtr<IDVDCreater> project = NewProject(false);
    ASSERT_TRUE(project);
    ComPtr<IMenuCreater> menus;
    EXPECT_EQ(project->GetMenuCreater(menus.Put()), S_OK);
    ASSERT_TRUE(menus);
    int32_t pages = -1;
    EXPECT_EQ(menus->get_PagesCount(&pages), S_OK);
    EXPECT_EQ(pages, 0);
    ComPtr<IUnknown> wizard0, wizard1, none;
    EXPECT_EQ(project->GetWizard(0, wizard0.Put()), S_OK);
    EXPECT_EQ(project->GetWizard(1, wizard1.Put()), S_OK);
    // Only indexes 0 and 1 name wizards; 2 and -1 are refused with E_INVALIDARG.
    EXPECT_EQ(project->GetWizard(2, none.Put()), E_INVALIDARG);
    EXPECT_EQ(project->GetWizard(-1, none.Put()), E_INVALIDARG);
    ComPtr<IWizardDVDWithoutMenu> plain;
    ComPtr<IWizardDVDSimpleTextMenu> text;
    EXPECT_EQ(wizard0.As(plain), S_OK);
    EXPECT_EQ(wizard1.As(text), S_OK);

    // While any object from the library is held, DllCanUnloadNow answers S_FALSE.
    EXPECT_EQ(CanUnloadNow(), S_FALSE);
    project.reset();
    menus.reset();
    wizard0.reset();
    plain.reset();
    EXPECT_EQ(CanUnloadNow(), S_FALSE); // the text wizard is still held
    wizard1.reset();
    text.reset();
    // Only once every project, menu set and wizard reference has been released may the library
    // unload.
    EXPECT_EQ(CanUnloadNow(), S_OK);
}

TEST_F(VobrixComponentTest, TitlesAreAddedMovedAndRemovedWithTheirCaptions) {
    ComPtr<IDVDCreater> project = NewProject(false);
    std::string a = Clip("Holiday.mp4"), b = Clip("B c.d.mp4");
    EXPECT_EQ(project->MovieAdd(Bstr(a).get()), S_OK);
    EXPECT_EQ(project->MovieAdd(Bstr(b).get()), S_OK);
    // Adding the same file again makes a separate title, so the count is 3.
    EXPECT_EQ(project->MovieAdd(Bstr(a).get()), S_OK);
    int32_t count = 0;
    EXPECT_EQ(project->get_MovieCount(&count), S_OK);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(Caption(*project, 0), "Holiday");
    // The caption is the file name with only its last extension dropped: "B c.d.mp4" gives "B
    // c.d".
    EXPECT_EQ(Caption(*project, 1), "B c.d");

    // A file the converter refuses adds nothing.
    std::string text = root / "notes.txt";
    std::ofstream(text) << "not a video";
    // A refused file returns S_FALSE and leaves the count unchanged.
    EXPECT_EQ(project->MovieAdd(Bstr(text).get()), S_FALSE);
    EXPECT_EQ(project->get_MovieCount(&count), S_OK);
    EXPECT_EQ(count, 3);

    // Joins "stem|caption;" for all three titles, showing that a move carries file and caption
    // together.
    auto fileNames = [&] {
        std::string names;
        for (int32_t i = 0; i < 3; ++i) {
            ComPtr<IMovieParams> title;
            EXPECT_EQ(project->MovieGetAt(i, title.Put()), S_OK);
            Bstr name;
            EXPECT_EQ(title->get_FileName(name.Out()), S_OK);
            names += fs::path(name.Utf8()).stem().string() + "|" + Caption(*project, i) + ";";
        }
        return names;
    };
    EXPECT_EQ(project->JumpToTitle(0), S_OK);
    ComPtr<IMovieParams> first;
    EXPECT_EQ(project->MovieGetAt(0, first.Put()), S_OK);
    // Moving index 0 to 2 turns [Holiday, B c.d, Holiday] into [B c.d, Holiday, Holiday], and the
    // object now at index 2 is the very one that was first.
    EXPECT_EQ(project->MovieMove(0, 2), S_OK);
    EXPECT_EQ(fileNames(), "B c.d|B c.d;Holiday|Holiday;Holiday|Holiday;");
    ComPtr<IMovieParams> last;
    EXPECT_EQ(project->MovieGetAt(2, last.Put()), S_OK);
    EXPECT_EQ(last.get(), first.get());
    EXPECT_EQ(project->MovieMove(2, 0), S_OK);
    // A move onto the same index, one from an index out of range and one to -1 all return S_OK and
    // change nothing, so the order stays as restored by the move back.
    EXPECT_EQ(project->MovieMove(1, 1), S_OK);
    EXPECT_EQ(project->MovieMove(3, 0), S_OK); // out of range: nothing happens
    EXPECT_EQ(project->MovieMove(0, -1), S_OK);
    EXPECT_EQ(fileNames(), "Holiday|Holiday;B c.d|B c.d;Holiday|Holiday;");

    ComPtr<IMovieParams> missing;
    // Unlike MovieMove, MovieGetAt and MovieRemoveAt check the index and return E_INVALIDARG.
    EXPECT_EQ(project->MovieGetAt(3, missing.Put()), E_INVALIDARG);
    EXPECT_EQ(project->MovieGetAt(-1, missing.Put()), E_INVALIDARG);
    EXPECT_EQ(project->MovieRemoveAt(3), E_INVALIDARG);
    // Removing index 1 takes out "B c.d", leaving the two Holiday titles.
    EXPECT_EQ(project->MovieRemoveAt(1), S_OK);
    EXPECT_EQ(project->get_MovieCount(&count), S_OK);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(Caption(*project, 0), "Holiday");
    EXPECT_EQ(Caption(*project, 1), "Holiday");
}

TEST_F(VobrixComponentTest, TheHundredthTitleIsRefusedWithTheLimitNamed) {
    auto project = NewProject(false);
    const std::string clip = Clip("clip.mp4");
    for (int i = 0; i < kMaxTitles; ++i)
        ASSERT_EQ(project->MovieAdd(Bstr(clip).get()), S_OK) << i;
    (void)morvane::com::TakeErrorDescription();
    // Any earlier error description is taken first so the next one read belongs to the refused
    // add; the copy has its own name so the message and the later caption can be told apart.
    const std::string extra = root / "one too many.mp4";
    fs::copy_file(clip, extra);
    EXPECT_EQ(project->MovieAdd(Bstr(extra).get()), VOBRIX_E_TOO_MANY_TITLES);
    EXPECT_EQ(morvane::com::TakeErrorDescription(),
              "a DVD holds at most 99 titles; " + extra + " was not added");
    int32_t count = 0;
    ASSERT_EQ(project->get_MovieCount(&count), S_OK);
    EXPECT_EQ(count, kMaxTitles);
    // The refused add changed nothing: the last title is still "clip".
    EXPECT_EQ(Caption(*project, kMaxTitles - 1), "clip");
    // Room again after a removal.
    ASSERT_EQ(project->MovieRemoveAt(0), S_OK);
    // One removal makes room, and the new title lands at the end.
    EXPECT_EQ(project->MovieAdd(Bstr(extra).get()), S_OK);
    EXPECT_EQ(Caption(*project, kMaxTitles - 1), "one too many");
}

TEST_F(VobrixComponentTest, ChaptersAndFileNameOfATitle) {
    CLSID clsid{};
    // A title object can be made on its own through the version-independent ProgID.
    ASSERT_EQ(CLSIDFromProgID(u"Vobrix.MovieParams", &clsid), S_OK);
    ComPtr<IMovieParams> title;
    ASSERT_EQ(morvane::com::CreateInstance(clsid, title), S_OK);
    // The name is preset so the test shows get_FileName overwriting it with a null BSTR when no
    // file is set.
    Bstr name(u"x");
    EXPECT_EQ(title->get_FileName(name.Out()), S_OK);
    EXPECT_TRUE(name.IsNull());
    // A null out pointer is accepted with S_OK.
    EXPECT_EQ(title->get_FileName(nullptr), S_OK);
    // Chapters keep insertion order, unsorted, accepting duplicates and negative times: index 1
    // holds -5.0.
    for (double t : {600.5, -5.0, 600.5})
        EXPECT_EQ(title->ChapterAdd(t), S_OK);
    int32_t count = 0;
    EXPECT_EQ(title->get_ChaptersCount(&count), S_OK);
    EXPECT_EQ(count, 3);
    double t = 0;
    EXPECT_EQ(title->ChapterGetAt(1, &t), S_OK);
    EXPECT_EQ(t, -5.0);
    // After removing index 0, -5.0 moves to index 0 and only indexes 0 and 1 remain valid.
    EXPECT_EQ(title->ChapterRemoveAt(0), S_OK);
    EXPECT_EQ(title->ChapterGetAt(0, &t), S_OK);
    EXPECT_EQ(t, -5.0);
    EXPECT_EQ(title->ChapterGetAt(2, &t), E_INVALIDARG);
    EXPECT_EQ(title->ChapterRemoveAt(-1), E_INVALIDARG);
    EXPECT_EQ(title->get_ChaptersCount(&count), S_OK);
    EXPECT_EQ(count, 2);
}

TEST_F(VobrixComponentTest, SizeEstimateFollowsTheFormatsPushedToTheTitles) {
    ComPtr<IDVDCreater> project = NewProject(false);
    int32_t size = -1;
    EXPECT_EQ(project->GetEstimationSizeKB(&size), S_OK);
    EXPECT_EQ(size, 0);

    std::string a = Clip("a.mp4", 1.0), b = Clip("b.mp4", 2.0);
    // The audio format is set before the first add and the video format only after it, yet both
    // titles are estimated with the same rates, so each Set call reaches titles already added.
    EXPECT_EQ(project->SetAudioFormat(7, 128000, 48000, 2), S_OK);
    EXPECT_EQ(project->MovieAdd(Bstr(a).get()), S_OK);
    EXPECT_EQ(project->SetVideoFormat(6000000, 720, 480, 29.97), S_OK);
    EXPECT_EQ(project->MovieAdd(Bstr(b).get()), S_OK);
    double d[2] = {};
    for (int32_t i = 0; i < 2; ++i) {
        ComPtr<IMovieParams> title;
        ASSERT_EQ(project->MovieGetAt(i, title.Put()), S_OK);
        ASSERT_EQ(title->get_Duration(&d[i]), S_OK);
        EXPECT_GT(d[i], 0.5);
    }
    // Per second: audio/16152 + 1 + video/16112 + 1 + 2/GOP seconds; the
    // running total is cut to whole KB after each title.
    auto ntsc = 128000.0 / 16152 + 1.0 + 6000000.0 / 16112 + 1.0 + 2.0 / 0.4004;
    // The PAL rate differs only in the GOP term, 2/0.48 ≈ 4.17, about 386.48 per second.
    auto pal = 128000.0 / 16152 + 1.0 + 6000000.0 / 16112 + 1.0 + 2.0 / 0.48;
    EXPECT_EQ(project->GetEstimationSizeKB(&size), S_OK);
    EXPECT_EQ(size,
              static_cast<int32_t>(std::trunc(std::trunc(d[0] * ntsc * 2) + d[1] * ntsc * 2)));

    EXPECT_EQ(project->SetVideoFormat(6000000, 720, 576, 25.0), S_OK);
    EXPECT_EQ(project->GetEstimationSizeKB(&size), S_OK);
    EXPECT_EQ(size, static_cast<int32_t>(std::trunc(std::trunc(d[0] * pal * 2) + d[1] * pal * 2)));
    // A rate of 25.000001 is not taken as PAL: the estimate goes back to the NTSC figure, so only
    // exactly 25.0 selects the 0.48 s GOP.
    EXPECT_EQ(project->SetVideoFormat(6000000, 720, 576, 25.000001), S_OK);
    EXPECT_EQ(project->GetEstimationSizeKB(&size), S_OK);
    EXPECT_EQ(size,
              static_cast<int32_t>(std::trunc(std::trunc(d[0] * ntsc * 2) + d[1] * ntsc * 2)));
}

TEST_F(VobrixComponentTest, LateBindingOfTheProjectAndTheTextMenuWizardButNotTheMenuLessOne) {
    ComPtr<IDVDCreater> project = NewProject(false);
    ComPtr<IDispatch> dispatch;
    ASSERT_EQ(project.As(dispatch), S_OK);
    OLECHAR* names[] = {const_cast<OLECHAR*>(u"MovieCount")};
    DISPID id = 0;
    EXPECT_EQ(dispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), S_OK);
    // MovieCount has DISPID 2, which the property get below uses directly.
    EXPECT_EQ(id, 2);
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    morvane::com::Variant result;
    EXPECT_EQ(dispatch->Invoke(2, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none,
                               &result, nullptr, nullptr),
              S_OK);
    // With no titles the count comes back as a VT_I4 of 0.
    EXPECT_EQ(result.vt, VT_I4);
    EXPECT_EQ(result.lVal, 0);
    // JumpToMenu(0) by dispatch.
    morvane::com::Variant arg(int32_t{0});
    // One positional argument and no named ones; DISPID 11 is invoked as a method.
    DISPPARAMS one{&arg, nullptr, 1, 0};
    EXPECT_EQ(dispatch->Invoke(11, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &one, nullptr,
                               nullptr, nullptr),
              S_OK);

    ComPtr<IUnknown> wizard1, wizard0;
    ASSERT_EQ(project->GetWizard(1, wizard1.Put()), S_OK);
    ASSERT_EQ(project->GetWizard(0, wizard0.Put()), S_OK);
    ComPtr<IDispatch> text, plain;
    ASSERT_EQ(wizard1.As(text), S_OK);
    ASSERT_EQ(wizard0.As(plain), S_OK);
    OLECHAR* fontSize[] = {const_cast<OLECHAR*>(u"FontSize")};
    EXPECT_EQ(text->GetIDsOfNames(IID_NULL, fontSize, 1, LOCALE_USER_DEFAULT, &id), S_OK);
    // FontSize has DISPID 106, and its value on a new project is 24.
    EXPECT_EQ(id, 106);
    result.clear();
    EXPECT_EQ(text->Invoke(106, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, &result,
                           nullptr, nullptr),
              S_OK);
    EXPECT_EQ(result.lVal, 24);
    // The menu-less wizard offers IDispatch but resolves neither FontSize nor Apply, returning
    // DISP_E_UNKNOWNNAME.
    EXPECT_EQ(plain->GetIDsOfNames(IID_NULL, fontSize, 1, LOCALE_USER_DEFAULT, &id),
              DISP_E_UNKNOWNNAME);
    OLECHAR* apply[] = {const_cast<OLECHAR*>(u"Apply")};
    EXPECT_EQ(plain->GetIDsOfNames(IID_NULL, apply, 1, LOCALE_USER_DEFAULT, &id),
              DISP_E_UNKNOWNNAME);
}

TEST_F(VobrixComponentTest, EventSinksMustOfferTheEventInterface) {
    ComPtr<IDVDCreater> project = NewProject(false);
    ComPtr<IConnectionPointContainer> container;
    ASSERT_EQ(project.As(container), S_OK);
    ComPtr<IConnectionPoint> point;
    // Only the event interface has a connection point; the project's own interface gives
    // CONNECT_E_NOCONNECTION.
    EXPECT_EQ(container->FindConnectionPoint(IID_IDVDCreater, point.Put()), CONNECT_E_NOCONNECTION);
    ASSERT_EQ(container->FindConnectionPoint(DIID__IDVDCreaterEvents, point.Put()), S_OK);
    ComPtr<IMovieParams> notASink;
    ASSERT_EQ(morvane::com::CreateInstance(CLSID_CMovieParams, notASink), S_OK);
    uint32_t cookie = 0;
    // A sink lacking the event interface is refused with CONNECT_E_CANNOTCONNECT, and an unknown
    // cookie cannot be unadvised.
    EXPECT_EQ(point->Advise(notASink.get(), &cookie), CONNECT_E_CANNOTCONNECT);
    EXPECT_EQ(point->Unadvise(7), CONNECT_E_NOCONNECTION);
}

} // namespace
} // namespace morvane::authoring
