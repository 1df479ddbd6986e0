/*
 * Tests the toolbar frame placed at the top of a plain window. It checks the button order, sizes,
 * icons and hints, the address each button or how-to menu entry opens, and where the drop-down
 * menus pop up. The fixture lays the toolbar out in a 614-pixel-wide window without margins, gives
 * it a catalogue path that does not exist and a guide link, and then shows the window. Opened
 * addresses are read from the list the base fixture records.
 */
#include "shell/qt/toolbar_frame.h"

#include <QtGui/QAction>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include "platform/maker/addresses.h"
#include "shell/open_document.h"
#include "shell/qt/shell_application.h"
#include "shell/translation/language_dispatcher.h"
#include "tests/shell/qt/qt_test_support.h"

namespace morvane::shell::qt::test {
namespace {

class ToolBar : public ShellQtTest {
protected:
    // The constructor body runs after the members below are built, so shell.Languages() already
    // exists here.
    ToolBar() {
        window.setObjectName("frmMain");
        window.resize(614, 200);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        // Parented to window, which owns and deletes it, so a raw pointer is enough.
        toolbar = new TfrToolBar(&window, shell.Languages(), "My Tool",
                                 QString::fromStdString(Folder() / "no-catalogue.xml"));
        layout->addWidget(toolbar);
        layout->addStretch(1);
        // The how-to menu's miHowToUse entry opens this address, as the ToolBarOpens cases check.
        toolbar->SetGuideLink("https://guide.example/ambrel");
        window.show();
    }

    ShellApplication shell{{"My Tool", "SOFTWARE\\Morvane\\Ambrel",
                            std::string(translation::kConverterBuiltInLanguage),
                            QString::fromStdString(Folder() / "Translate.sib")}};
    QWidget window;
    TfrToolBar* toolbar = nullptr;
};

TEST_F(ToolBar, HasItsButtonsInOrderWithTheirSizesAndHints) {
    EXPECT_EQ(toolbar->height(), 27);
    const char* const order[] = {"tbtnHome", "tbtnSupport",      "tbtnPrograms", "tbtnForum",
                                 "tbtnNews", "tbtnSubscription", "tbtnHowTo"};
    // Starts at -1, so a first button at x 0 still passes the strictly-greater check.
    int left = -1;
    for (const char* name : order) {
        QToolButton* button = toolbar->Button(name);
        ASSERT_NE(button, nullptr) << name;
        EXPECT_GT(button->x(), left) << name;
        left = button->x();
        EXPECT_EQ(button->height(), 23) << name;
        EXPECT_EQ(button->iconSize(), QSize(15, 15)) << name;
        EXPECT_FALSE(button->icon().isNull()) << name;
        EXPECT_TRUE(button->autoRaise()) << name;
        // Buttons with a menu are left out of the 25-pixel width check.
        if (!button->menu()) {
            EXPECT_EQ(button->width(), 25) << name;
        }
    }
    EXPECT_EQ(toolbar->Button("tbtnHome")->toolTip(), QString::fromUtf8(maker::kHomePage.data()));
    // The hint joins the translated e-mail prefix with the support address.
    EXPECT_EQ(toolbar->Button("tbtnSupport")->toolTip(), "e-mail: support@morvane.example.org");
    EXPECT_EQ(toolbar->Button("tbtnPrograms")->toolTip(), "Freeware");
    EXPECT_EQ(toolbar->Button("tbtnSubscription")->toolTip(), "Subscribe and stay informed!");
    EXPECT_EQ(toolbar->Button("tbtnHowTo")->toolTip(), "How to use the program?");
    EXPECT_EQ(toolbar->Button("tbtnPrograms")->menu(), toolbar->ProgramsMenu());
    EXPECT_EQ(toolbar->Button("tbtnHowTo")->menu(), toolbar->HowToMenu());
}

struct OpenCase {
    const char* control;
    std::string opens;
    friend void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.control; }
};

class ToolBarOpens : public ToolBar, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(ToolBarOpens, TheRightAddress) {
    // Only tbtnSubscription needs this value, but it is written for every case.
    SetMachineString(shell::kLinksKey, "Subscription", "https://links.example/subscribe");
    const QString name = GetParam().control;
    // Names that match a tool button are clicked; any other name is looked up as an action in the
    // how-to menu.
    if (QToolButton* button = toolbar->Button(name)) {
        Click(button);
    } else {
        auto* action = toolbar->HowToMenu()->findChild<QAction*>(name);
        ASSERT_NE(action, nullptr);
        action->trigger();
    }
    EXPECT_EQ(opened, std::vector<std::string>{GetParam().opens});
}

INSTANTIATE_TEST_SUITE_P(
    ToolBar, ToolBarOpens,
    ::testing::Values(OpenCase{"tbtnHome", std::string(maker::kHomePage)},
                      // The subject names the title and the program file's version.
                      OpenCase{"tbtnSupport",
                               "mailto:support@morvane.example.org?Subject=My%20Tool%200.0.0.0"
                               "&body=Hello%20Morvane%20Support%0D%0A%0D%0A%0D%0ABest%20regards"},
                      OpenCase{"tbtnForum", std::string(maker::kForumPage)},
                      OpenCase{"tbtnNews", std::string(maker::kNewsPage)},
                      OpenCase{"tbtnSubscription", "https://links.example/subscribe"},
                      // The same guide link the preferences dialog gets ("GuideLink").
                      OpenCase{"miHowToUse", "https://guide.example/ambrel"},
                      OpenCase{"miHowToUninstall", std::string(maker::kFaqPage)}),
    [](const auto& info) { return std::string(info.param.control); });

class ToolBarDropDown : public ToolBar, public ::testing::WithParamInterface<const char*> {};

// A click on the face of a drop-down button pops its menu up at the
// button's lower left corner.
TEST_P(ToolBarDropDown, PopsItsMenuAtTheLowerLeftCorner) {
    QToolButton* button = toolbar->Button(GetParam());
    QMenu* menu = button->menu();
    ASSERT_FALSE(menu->isVisible());
    // Clicks 8 pixels from the left edge, half way down the button.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
    ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000));
    // The menu's top-left corner is the button's lower-left corner in screen coordinates.
    EXPECT_EQ(menu->pos(), button->mapToGlobal(QPoint(0, button->height())));
    menu->hide();
    // Popping up a menu opens no address.
    EXPECT_TRUE(opened.empty());
}

INSTANTIATE_TEST_SUITE_P(ToolBar, ToolBarDropDown, ::testing::Values("tbtnPrograms", "tbtnHowTo"));

} // namespace
} // namespace morvane::shell::qt::test
