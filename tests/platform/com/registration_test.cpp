// Self-registration: exactly the expected keys, idempotent registration,
// unregistration that leaves the shared parent keys, and morvane-regsvr.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include "platform/com/error_description.h"
#include "platform/com/registration.h"
#include "platform/com/runtime.h"
#include "platform/process/process.h"
#include "tests/platform/com/component_fixture.h"
#include "tests/platform/com/registry_dump.h"
#include "tests/platform/com/test_component.h"

using namespace morvane::com;
using test::ClassesDefault;
using test::ClassesKeyExists;
using test::DumpClassesKey;

namespace {

// Registry paths of the two classes, and the library ID that also serves as the AppID value.
const std::string kCalc = "CLSID\\{3C1B7E52-0D41-4C8E-9A57-1E6B2F7D9A11}";
const std::string kSource = "CLSID\\{3C1B7E52-0D41-4C8E-9A57-1E6B2F7D9A12}";
const std::string kLibId = "{3C1B7E52-0D41-4C8E-9A57-1E6B2F7D9A10}";

// Everything registration writes, as text.
std::string DumpAll() {
    // The dumps of every top-level key that registration touches are joined into one string. Two
    // equal results therefore mean no key was added, dropped or changed.
    return DumpClassesKey("CLSID") + DumpClassesKey("AppID") + DumpClassesKey("TypeLib") +
           DumpClassesKey("Interface") + DumpClassesKey("MorvaneTest.Calc") +
           DumpClassesKey("MorvaneTest.Calc.1") + DumpClassesKey("MorvaneTest.Source") +
           DumpClassesKey("MorvaneTest.Source.1");
}

using RegistrationTest = test::ComponentTest;

TEST_F(RegistrationTest, WritesTheClassKeys) {
    const std::string module = TEST_COMPONENT;
    // The fixture has already registered the component. The dump puts each key as [path], with its
    // values indented below and @ for the default value, and lists subkeys in name order.
    EXPECT_EQ(DumpClassesKey(kCalc), "[" + kCalc +
                                         "]\n"
                                         "  @ = \"CTestCalc Object\"\n"
                                         "  AppID = \"" +
                                         kLibId +
                                         "\"\n"
                                         "[" +
                                         kCalc +
                                         "\\InprocServer32]\n"
                                         "  @ = \"" +
                                         module +
                                         "\"\n"
                                         "  ThreadingModel = \"apartment\"\n"
                                         "[" +
                                         kCalc +
                                         "\\ProgID]\n"
                                         "  @ = \"MorvaneTest.Calc.1\"\n"
                                         "[" +
                                         kCalc +
                                         "\\Programmable]\n"
                                         "[" +
                                         kCalc +
                                         "\\TypeLib]\n"
                                         "  @ = \"" +
                                         kLibId +
                                         "\"\n"
                                         "[" +
                                         kCalc +
                                         "\\VersionIndependentProgID]\n"
                                         "  @ = \"MorvaneTest.Calc\"\n");
    // The versioned ProgID points to the class ID.
    EXPECT_EQ(DumpClassesKey("MorvaneTest.Calc.1"),
              "[MorvaneTest.Calc.1]\n"
              "  @ = \"CTestCalc Object\"\n"
              "[MorvaneTest.Calc.1\\CLSID]\n"
              "  @ = \"{3C1B7E52-0D41-4C8E-9A57-1E6B2F7D9A11}\"\n");
    // The version-independent ProgID also carries CurVer, which names the versioned one.
    EXPECT_EQ(DumpClassesKey("MorvaneTest.Calc"),
              "[MorvaneTest.Calc]\n"
              "  @ = \"CTestCalc Object\"\n"
              "[MorvaneTest.Calc\\CLSID]\n"
              "  @ = \"{3C1B7E52-0D41-4C8E-9A57-1E6B2F7D9A11}\"\n"
              "[MorvaneTest.Calc\\CurVer]\n"
              "  @ = \"MorvaneTest.Calc.1\"\n");
    // AppID holds two keys: one named by the module's file name that points to the AppID, and one
    // named by that AppID that holds the library's name.
    EXPECT_EQ(DumpClassesKey("AppID"), "[AppID]\n"
                                       "[AppID\\libmorvane_com_testcomponent.so]\n"
                                       "  AppID = \"" +
                                           kLibId +
                                           "\"\n"
                                           "[AppID\\" +
                                           kLibId +
                                           "]\n"
                                           "  @ = \"MorvaneTest\"\n");
}

TEST_F(RegistrationTest, WritesTheTypeLibraryKeys) {
    const std::string module = TEST_COMPONENT;
    // HELPDIR is the module path up to its last '/'. For example, "/a/b/lib.so" gives "/a/b".
    const std::string folder = module.substr(0, module.rfind('/'));
    const std::string lib = "TypeLib\\" + kLibId;
    EXPECT_EQ(DumpClassesKey(lib), "[" + lib +
                                       "]\n"
                                       "[" +
                                       lib +
                                       "\\1.0]\n"
                                       "  @ = \"MorvaneTest\"\n"
                                       "[" +
                                       lib +
                                       "\\1.0\\0]\n"
                                       "[" +
                                       lib +
                                       "\\1.0\\0\\linux64]\n"
                                       "  @ = \"" +
                                       module +
                                       "\"\n"
                                       "[" +
                                       lib +
                                       "\\1.0\\FLAGS]\n"
                                       "  @ = \"0\"\n"
                                       "[" +
                                       lib +
                                       "\\1.0\\HELPDIR]\n"
                                       "  @ = \"" +
                                       folder + "\"\n");
    const std::string itf = "Interface\\" + ToString(IID_ITestCalc);
    // Each interface key records its name, its ProxyStubClsid32 and the type library with version
    // 1.0.
    EXPECT_EQ(DumpClassesKey(itf), "[" + itf +
                                       "]\n"
                                       "  @ = \"ITestCalc\"\n"
                                       "[" +
                                       itf +
                                       "\\ProxyStubClsid32]\n"
                                       "  @ = \"{00020424-0000-0000-C000-000000000046}\"\n"
                                       "[" +
                                       itf +
                                       "\\TypeLib]\n"
                                       "  @ = \"" +
                                       kLibId +
                                       "\"\n"
                                       "  Version = \"1.0\"\n");
}

TEST_F(RegistrationTest, RegisteringTwiceLeavesOneSetOfKeys) {
    const std::string once = DumpAll();
    // Registering over an existing registration leaves the dump exactly as it was.
    ASSERT_EQ(RegisterLibrary(TEST_COMPONENT, false), S_OK);
    EXPECT_EQ(DumpAll(), once);

    // A stale entry inside the class key is replaced with the key.
    ASSERT_EQ(RegisterClass({CLSID_TestCalc, "", "", "old", "both"}, "/old/path.so"), S_OK);
    // Registering the library again restores the dump exactly.
    ASSERT_EQ(RegisterLibrary(TEST_COMPONENT, false), S_OK);
    EXPECT_EQ(DumpAll(), once);
}

TEST_F(RegistrationTest, UnregisteringLeavesClsidAndAppId) {
    // Passing true unregisters the library.
    ASSERT_EQ(RegisterLibrary(TEST_COMPONENT, true), S_OK);
    // The CLSID and AppID parents remain, but empty.
    EXPECT_EQ(DumpClassesKey("CLSID"), "[CLSID]\n");
    EXPECT_EQ(DumpClassesKey("AppID"), "[AppID]\n");
    for (const char* gone :
         {"MorvaneTest.Calc", "MorvaneTest.Calc.1", "MorvaneTest.Source", "MorvaneTest.Source.1"})
        EXPECT_FALSE(ClassesKeyExists(gone)) << gone;
    EXPECT_FALSE(ClassesKeyExists("TypeLib\\" + kLibId));
    EXPECT_FALSE(ClassesKeyExists("Interface\\" + ToString(IID_ITestCalc)));
    // The TypeLib and Interface parents remain too; only the library's own subkeys go.
    EXPECT_TRUE(ClassesKeyExists("TypeLib"));
    EXPECT_TRUE(ClassesKeyExists("Interface"));

    void* out = nullptr;
    // Without its keys, the class can no longer be created.
    EXPECT_EQ(CoCreateInstance(CLSID_TestCalc, nullptr, CLSCTX_ALL, IID_IUnknown, &out),
              REGDB_E_CLASSNOTREG);
    CLSID clsid{};
    // Without its keys, the ProgID no longer resolves.
    EXPECT_EQ(CLSIDFromProgID(u"MorvaneTest.Calc", &clsid), CO_E_CLASSSTRING);

    // Again: nothing left to remove is no failure.
    EXPECT_EQ(RegisterLibrary(TEST_COMPONENT, true), S_OK);
    // And registration comes back whole.
    ASSERT_EQ(RegisterLibrary(TEST_COMPONENT, false), S_OK);
    // Registering after unregistering restores the Source class as well as Calc.
    EXPECT_EQ(ClassesDefault(kSource + "\\InprocServer32"), TEST_COMPONENT);
}

TEST_F(RegistrationTest, UnregisteringKeepsAProgIdAnotherClassTookOver) {
    const CLSID other = Guid("{3C1B7E52-0D41-4C8E-9A57-1E6B2F7D9A41}");
    // A second class takes over the ProgID MorvaneTest.Calc, so that key now names other.
    ASSERT_EQ(RegisterClass({other, "", "MorvaneTest.Calc", "Other calculator"}, "/x/other.so"),
              S_OK);
    ASSERT_EQ(RegisterLibrary(TEST_COMPONENT, true), S_OK);
    // Unregistering keeps a ProgID whose CLSID names another class, but still removes the
    // versioned ProgID.
    EXPECT_EQ(ClassesDefault("MorvaneTest.Calc\\CLSID"), ToString(other));
    EXPECT_FALSE(ClassesKeyExists("MorvaneTest.Calc.1"));
}

TEST_F(RegistrationTest, RegistrationHelpersRefuseKeyNamesThatAreNotNames) {
    // A backslash in a name and an empty module path are refused with E_INVALIDARG.
    EXPECT_EQ(RegisterClass({CLSID_TestMissing, "A\\B", "", "x"}, "/x.so"), E_INVALIDARG);
    EXPECT_EQ(RegisterClass({CLSID_TestMissing, "", "", "x"}, ""), E_INVALIDARG);
    // "../evil" is refused too.
    EXPECT_EQ(RegisterAppId({CLSID_TestMissing, "x", "../evil"}), E_INVALIDARG);
    // The refusals write nothing, so no key "A" appears.
    EXPECT_FALSE(ClassesKeyExists("A"));
}

class RegsvrToolTest : public test::ComponentTest {
protected:
    // The tool does the registration in these tests, so the fixture's SetUp must not.
    bool RegisterComponent() const override { return false; }

    morvane::process::RunResult Run(std::vector<std::string> args) {
        morvane::process::SpawnOptions options;
        options.argv = {REGSVR_TOOL};
        options.argv.insert(options.argv.end(), args.begin(), args.end());
        // argv[0] is the tool, followed by the given arguments.
        auto result = morvane::process::RunAndCapture(options);
        EXPECT_TRUE(result) << (result ? std::string() : result.Message());
        // If the tool cannot be run at all, the failure and its message are recorded, and an empty
        // RunResult is returned so the caller's checks fail instead of crashing.
        return result.ValueOr(morvane::process::RunResult{});
    }
};

TEST_F(RegsvrToolTest, RegistersAndUnregistersALibrary) {
    auto registered = Run({TEST_COMPONENT});
    EXPECT_TRUE(registered.status.Success()) << registered.output;
    // Success prints one line naming the entry point and the library.
    EXPECT_EQ(registered.output,
              std::string("DllRegisterServer in ") + TEST_COMPONENT + " succeeded.\n");
    EXPECT_EQ(ClassesDefault(kCalc + "\\InprocServer32"), TEST_COMPONENT);
    CLSID clsid{};
    EXPECT_EQ(CLSIDFromProgID(u"MorvaneTest.Source", &clsid), S_OK);

    // "-u" calls DllUnregisterServer instead.
    auto unregistered = Run({"-u", TEST_COMPONENT});
    EXPECT_TRUE(unregistered.status.Success()) << unregistered.output;
    EXPECT_EQ(unregistered.output,
              std::string("DllUnregisterServer in ") + TEST_COMPONENT + " succeeded.\n");
    EXPECT_FALSE(ClassesKeyExists(kCalc));
    EXPECT_TRUE(ClassesKeyExists("CLSID"));
}

TEST_F(RegsvrToolTest, ReportsLibrariesItCannotUse) {
    auto missing = Run({(registryDir_ / "absent.so").string()});
    EXPECT_EQ(missing.status.code, 1);
    // A library that cannot be loaded gives exit code 1, and the output names the HRESULT together
    // with its hex value.
    EXPECT_NE(missing.output.find("HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND) (0x8007007E)"),
              std::string::npos)
        << missing.output;

    auto notComponent = Run({COM_RUNTIME_LIBRARY});
    // A library that has no DllRegisterServer also gives exit code 1.
    EXPECT_EQ(notComponent.status.code, 1);
    EXPECT_NE(notComponent.output.find("no entry point DllRegisterServer"), std::string::npos)
        << notComponent.output;

    // Usage errors give exit code 2: no library, an unknown option, or two libraries.
    EXPECT_EQ(Run({}).status.code, 2);
    EXPECT_EQ(Run({"-x", TEST_COMPONENT}).status.code, 2);
    EXPECT_EQ(Run({TEST_COMPONENT, TEST_COMPONENT}).status.code, 2);
    EXPECT_FALSE(ClassesKeyExists(kCalc)); // nothing was registered by the refusals
}

// A user hive that is no file is named with what it is, in the tool's words
// and in the cause RegisterLibrary hands back, and is left as it was.
TEST_F(RegsvrToolTest, NamesAHiveThatIsNoFile) {
    // The hive path lies inside the test's registry folder.
    const std::string hive = (registryDir_ / "user.db").string();
    struct Case {
        const char* what;
        std::function<void()> make;
        mode_t type;
    };
    const Case cases[] = {
        {"is a folder", [&] { std::filesystem::create_directory(hive); }, S_IFDIR},
        {"is a FIFO", [&] { ASSERT_EQ(::mkfifo(hive.c_str(), 0600), 0); }, S_IFIFO},
        // A node like /dev/null, which would take every write and keep none.
        {"is a device", [&] { ASSERT_EQ(::mknod(hive.c_str(), S_IFCHR | 0600, makedev(1, 3)), 0); },
         S_IFCHR},
    };
    for (const Case& c : cases) {
        // The previous case's node is removed before this case creates its own.
        std::filesystem::remove_all(hive);
        c.make();
        const std::string expected = "registry hive " + hive + " " + c.what + ", not a file";

        // The tool reports the node type in its failure line, after the HRESULT name.
        auto run = Run({TEST_COMPONENT});
        EXPECT_EQ(run.status.code, 1) << c.what;
        EXPECT_NE(run.output.find(std::string("DllRegisterServer in ") + TEST_COMPONENT +
                                  " failed: REGDB_E_WRITEREGDB (0x80040151): " + expected),
                  std::string::npos)
            << run.output;
        // RegisterLibrary fails the same way, and its error description carries the same text.
        EXPECT_EQ(RegisterLibrary(TEST_COMPONENT, false), REGDB_E_WRITEREGDB);
        const std::string error = TakeErrorDescription();
        EXPECT_NE(error.find(expected), std::string::npos) << error;

        struct stat st {};
        // lstat does not follow links, so this checks that the node itself is still the type it
        // was made as.
        ASSERT_EQ(::lstat(hive.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & S_IFMT, c.type) << c.what;
    }
    // The last node is removed so that no FIFO or device is left in the folder.
    std::filesystem::remove_all(hive);
}

} // namespace
