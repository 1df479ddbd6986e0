// Self-registration: exactly the expected keys, idempotent registration,
// unregistration that leaves the shared parent keys, and morvane-regsvr.
#include <gtest/gtest.h>

#include "platform/com/registration.h"
#include "platform/com/runtime.h"
#include "platform/process/process.h"
#include "tests/platform/com/component_fixture.h"
#include "tests/platform/com/registry_dump.h"
#include "tests/platform/com/test_component.h"

using namespace morvane::com;
using test::classesDefault;
using test::classesKeyExists;
using test::dumpClassesKey;

namespace {

const std::string kCalc = "CLSID\\{3C1B7E52-0D41-4C8E-9A57-1E6B2F7D9A11}";
const std::string kSource = "CLSID\\{3C1B7E52-0D41-4C8E-9A57-1E6B2F7D9A12}";
const std::string kLibId = "{3C1B7E52-0D41-4C8E-9A57-1E6B2F7D9A10}";

// Everything registration writes, as text.
std::string dumpAll() {
    return dumpClassesKey("CLSID") + dumpClassesKey("AppID") + dumpClassesKey("TypeLib") +
           dumpClassesKey("Interface") + dumpClassesKey("MorvaneTest.Calc") +
           dumpClassesKey("MorvaneTest.Calc.1") + dumpClassesKey("MorvaneTest.Source") +
           dumpClassesKey("MorvaneTest.Source.1");
}

using RegistrationTest = test::ComponentTest;

TEST_F(RegistrationTest, WritesTheClassKeys) {
    const std::string module = TEST_COMPONENT;
    EXPECT_EQ(dumpClassesKey(kCalc), "[" + kCalc +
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
    EXPECT_EQ(dumpClassesKey("MorvaneTest.Calc.1"),
              "[MorvaneTest.Calc.1]\n"
              "  @ = \"CTestCalc Object\"\n"
              "[MorvaneTest.Calc.1\\CLSID]\n"
              "  @ = \"{3C1B7E52-0D41-4C8E-9A57-1E6B2F7D9A11}\"\n");
    EXPECT_EQ(dumpClassesKey("MorvaneTest.Calc"),
              "[MorvaneTest.Calc]\n"
              "  @ = \"CTestCalc Object\"\n"
              "[MorvaneTest.Calc\\CLSID]\n"
              "  @ = \"{3C1B7E52-0D41-4C8E-9A57-1E6B2F7D9A11}\"\n"
              "[MorvaneTest.Calc\\CurVer]\n"
              "  @ = \"MorvaneTest.Calc.1\"\n");
    EXPECT_EQ(dumpClassesKey("AppID"), "[AppID]\n"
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
    const std::string folder = module.substr(0, module.rfind('/'));
    const std::string lib = "TypeLib\\" + kLibId;
    EXPECT_EQ(dumpClassesKey(lib), "[" + lib +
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
    const std::string itf = "Interface\\" + toString(IID_ITestCalc);
    EXPECT_EQ(dumpClassesKey(itf), "[" + itf +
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
    const std::string once = dumpAll();
    ASSERT_EQ(registerLibrary(TEST_COMPONENT, false), S_OK);
    EXPECT_EQ(dumpAll(), once);

    // A stale entry inside the class key is replaced with the key.
    ASSERT_EQ(registerClass({CLSID_TestCalc, "", "", "old", "both"}, "/old/path.so"), S_OK);
    ASSERT_EQ(registerLibrary(TEST_COMPONENT, false), S_OK);
    EXPECT_EQ(dumpAll(), once);
}

TEST_F(RegistrationTest, UnregisteringLeavesClsidAndAppId) {
    ASSERT_EQ(registerLibrary(TEST_COMPONENT, true), S_OK);
    EXPECT_EQ(dumpClassesKey("CLSID"), "[CLSID]\n");
    EXPECT_EQ(dumpClassesKey("AppID"), "[AppID]\n");
    for (const char* gone :
         {"MorvaneTest.Calc", "MorvaneTest.Calc.1", "MorvaneTest.Source", "MorvaneTest.Source.1"})
        EXPECT_FALSE(classesKeyExists(gone)) << gone;
    EXPECT_FALSE(classesKeyExists("TypeLib\\" + kLibId));
    EXPECT_FALSE(classesKeyExists("Interface\\" + toString(IID_ITestCalc)));
    EXPECT_TRUE(classesKeyExists("TypeLib"));
    EXPECT_TRUE(classesKeyExists("Interface"));

    void* out = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_TestCalc, nullptr, CLSCTX_ALL, IID_IUnknown, &out),
              REGDB_E_CLASSNOTREG);
    CLSID clsid{};
    EXPECT_EQ(CLSIDFromProgID(u"MorvaneTest.Calc", &clsid), CO_E_CLASSSTRING);

    // Again: nothing left to remove is no failure.
    EXPECT_EQ(registerLibrary(TEST_COMPONENT, true), S_OK);
    // And registration comes back whole.
    ASSERT_EQ(registerLibrary(TEST_COMPONENT, false), S_OK);
    EXPECT_EQ(classesDefault(kSource + "\\InprocServer32"), TEST_COMPONENT);
}

TEST_F(RegistrationTest, UnregisteringKeepsAProgIdAnotherClassTookOver) {
    const CLSID other = guid("{3C1B7E52-0D41-4C8E-9A57-1E6B2F7D9A41}");
    ASSERT_EQ(registerClass({other, "", "MorvaneTest.Calc", "Other calculator"}, "/x/other.so"),
              S_OK);
    ASSERT_EQ(registerLibrary(TEST_COMPONENT, true), S_OK);
    EXPECT_EQ(classesDefault("MorvaneTest.Calc\\CLSID"), toString(other));
    EXPECT_FALSE(classesKeyExists("MorvaneTest.Calc.1"));
}

TEST_F(RegistrationTest, RegistrationHelpersRefuseKeyNamesThatAreNotNames) {
    EXPECT_EQ(registerClass({CLSID_TestMissing, "A\\B", "", "x"}, "/x.so"), E_INVALIDARG);
    EXPECT_EQ(registerClass({CLSID_TestMissing, "", "", "x"}, ""), E_INVALIDARG);
    EXPECT_EQ(registerAppId({CLSID_TestMissing, "x", "../evil"}), E_INVALIDARG);
    EXPECT_FALSE(classesKeyExists("A"));
}

class RegsvrToolTest : public test::ComponentTest {
protected:
    bool registerComponent() const override { return false; }

    morvane::process::RunResult run(std::vector<std::string> args) {
        morvane::process::SpawnOptions options;
        options.argv = {REGSVR_TOOL};
        options.argv.insert(options.argv.end(), args.begin(), args.end());
        std::string error;
        auto result = morvane::process::runAndCapture(options, true, &error);
        EXPECT_TRUE(result) << error;
        return result ? *result : morvane::process::RunResult{};
    }
};

TEST_F(RegsvrToolTest, RegistersAndUnregistersALibrary) {
    auto registered = run({TEST_COMPONENT});
    EXPECT_TRUE(registered.status.success()) << registered.output;
    EXPECT_EQ(registered.output,
              std::string("DllRegisterServer in ") + TEST_COMPONENT + " succeeded.\n");
    EXPECT_EQ(classesDefault(kCalc + "\\InprocServer32"), TEST_COMPONENT);
    CLSID clsid{};
    EXPECT_EQ(CLSIDFromProgID(u"MorvaneTest.Source", &clsid), S_OK);

    auto unregistered = run({"-u", TEST_COMPONENT});
    EXPECT_TRUE(unregistered.status.success()) << unregistered.output;
    EXPECT_EQ(unregistered.output,
              std::string("DllUnregisterServer in ") + TEST_COMPONENT + " succeeded.\n");
    EXPECT_FALSE(classesKeyExists(kCalc));
    EXPECT_TRUE(classesKeyExists("CLSID"));
}

TEST_F(RegsvrToolTest, ReportsLibrariesItCannotUse) {
    auto missing = run({(registryDir_ / "absent.so").string()});
    EXPECT_EQ(missing.status.code, 1);
    EXPECT_NE(missing.output.find("HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND) (0x8007007E)"),
              std::string::npos)
        << missing.output;

    auto notComponent = run({COM_RUNTIME_LIBRARY});
    EXPECT_EQ(notComponent.status.code, 1);
    EXPECT_NE(notComponent.output.find("no entry point DllRegisterServer"), std::string::npos)
        << notComponent.output;

    EXPECT_EQ(run({}).status.code, 2);
    EXPECT_EQ(run({"-x", TEST_COMPONENT}).status.code, 2);
    EXPECT_EQ(run({TEST_COMPONENT, TEST_COMPONENT}).status.code, 2);
    EXPECT_FALSE(classesKeyExists(kCalc)); // nothing was registered by the refusals
}

} // namespace
