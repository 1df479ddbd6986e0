// The shared progress window: the animation it picks and where it takes it
// from, its two layouts (the converter's with the output-folder button, the
// burner's with the close button alone and centred), and how it hands the
// user's requests to its handler.
#include <ostream>
#include <string>

#include <QtCore/QFile>
#include <QtGui/QImage>
#include <QtGui/QMovie>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>

#include "shell/qt/animation_choice.h"
#include "shell/qt/animation_view.h"
#include "shell/qt/process_window.h"
#include "shell/qt/shell_application.h"
#include "shell/translation/language_dispatcher.h"
#include "tests/shell/qt/qt_test_support.h"

namespace morvane::shell::qt::test {
namespace {

struct ChoiceCase {
    int random;
    int number;
};

void PrintTo(const ChoiceCase& c, std::ostream* os) {
    *os << c.random << " -> " << c.number;
}

class AnimationChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(AnimationChoice, FollowsTheShares) {
    EXPECT_EQ(AnimationNumber(GetParam().random), GetParam().number);
}

INSTANTIATE_TEST_SUITE_P(Cases, AnimationChoice,
                         ::testing::Values(ChoiceCase{0, 1}, ChoiceCase{39, 1}, ChoiceCase{40, 2},
                                           ChoiceCase{79, 2}, ChoiceCase{80, 3}, ChoiceCase{89, 3},
                                           ChoiceCase{90, 4}, ChoiceCase{99, 4}, ChoiceCase{-5, 1},
                                           ChoiceCase{250, 4}),
                         [](const auto& info) {
                             const int r = info.param.random;
                             return (r < 0 ? "Minus" + std::to_string(-r) : std::to_string(r)) +
                                    "Plays" + std::to_string(info.param.number);
                         });

TEST(AnimationChoiceTest, RandomNumbersStayWithin0To99) {
    for (int i = 0; i < 500; ++i) {
        const int r = RandomPercent();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, 99);
    }
}

// The built-in animations are looping GIFs of the animation area's size with
// many frames.
TEST(AnimationChoiceTest, BuiltInAnimationsAreLoopingGifs) {
    for (int n = 1; n <= kAnimationCount; ++n) {
        QMovie movie(BuiltInAnimation(n));
        ASSERT_TRUE(movie.isValid()) << n;
        EXPECT_EQ(movie.format(), "gif");
        EXPECT_GT(movie.frameCount(), 10) << n;
        EXPECT_EQ(movie.loopCount(), -1) << n << " loops for ever";
        ASSERT_TRUE(movie.jumpToFrame(0));
        EXPECT_EQ(movie.currentImage().size(), QSize(344, 116)) << n;
    }
}

class AnimationOverride : public ShellQtTest {
protected:
    QString Folder() const { return QString::fromStdString(ShellQtTest::Folder() / "FMovies/"); }
    void Put(const char* name, const QByteArray& bytes) {
        std::filesystem::create_directories(ShellQtTest::Folder() / "FMovies");
        QFile file(Folder() + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    static QByteArray GifBytes(int number) {
        QFile file(BuiltInAnimation(number));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }
};

// A file of the chosen name in the folder plays when its first frame loads;
// a missing, empty or broken file leaves the built-in one.
TEST_F(AnimationOverride, UsesTheFolderOnlyForAFileThatLoads) {
    Put("FMovie2.gif", GifBytes(4));
    Put("FMovie3.gif", "GIF89a this is not a picture");
    Put("FMovie4.gif", "");
    EXPECT_EQ(AnimationFile(1, Folder()), BuiltInAnimation(1));
    EXPECT_EQ(AnimationFile(2, Folder()), Folder() + "FMovie2.gif");
    EXPECT_EQ(AnimationFile(3, Folder()), BuiltInAnimation(3));
    EXPECT_EQ(AnimationFile(4, Folder()), BuiltInAnimation(4));
    EXPECT_EQ(AnimationFile(2, QString()), BuiltInAnimation(2));
}

TEST_F(AnimationOverride, AnimationFolderIsUnderTheDocuments) {
    EXPECT_TRUE(AnimationFolder().endsWith("/Morvane/FMovies/"));
}

// Records what the window hands over.
struct RecordingHandler : ProcessWindowHandler {
    void CloseButtonPressed() override { calls.push_back("close button"); }
    void CloseRequested() override { calls.push_back("close box"); }
    void EscapePressed() override { calls.push_back("escape"); }
    void OutputFolderPressed() override { calls.push_back("output folder"); }
    std::vector<std::string> calls;
};

class ProcessWindow : public AnimationOverride {
protected:
    ProcessWindow() {
        owner.setObjectName("frmMain");
        owner.resize(503, 209);
        owner.show();
        window.SetHandler(&handler);
        window.SetAnimationFolder(Folder());
    }
    ShellApplication shell{{"Ambrel", "SOFTWARE\\Morvane\\Ambrel",
                            std::string(translation::kConverterBuiltInLanguage), QString()}};
    QWidget owner;
    TfrmProcess window{&owner, shell.Languages(), "Ambrel"};
    RecordingHandler handler;
};

// The converter's layout: both buttons; the burner's: the close button alone,
// in the middle.
TEST_F(ProcessWindow, LaysOutForTheConverterAndForTheBurner) {
    EXPECT_EQ(window.objectName(), "frmProcess");
    EXPECT_EQ(window.size(), QSize(344, 184));
    EXPECT_EQ(window.Animation()->geometry(), QRect(0, 0, 344, 116));
    EXPECT_EQ(window.Bar()->minimum(), 0);
    EXPECT_EQ(window.Bar()->maximum(), 100);
    window.ShowWindow();
    EXPECT_TRUE(window.OutputButton()->isVisible());
    EXPECT_EQ(window.OutputButton()->text(), "Output folder...");
    EXPECT_LT(window.OutputButton()->geometry().right(), window.CloseButton()->geometry().left());
    window.SetupForBurner();
    EXPECT_FALSE(window.OutputButton()->isVisible());
    const QRect close = window.CloseButton()->geometry();
    EXPECT_LE(std::abs(close.left() - (344 - 1 - close.right())), 1);
    // Not the owner's child: it stays usable while the owner is disabled.
    owner.setEnabled(false);
    window.SetCloseButton("Stop", true);
    EXPECT_TRUE(window.CloseButton()->isEnabled());
    EXPECT_EQ(window.CloseButton()->text(), "Stop");
    window.HideWindow();
}

// Every show picks an animation by the random number and plays it, from the
// folder when a good file of that name is there.
TEST_F(ProcessWindow, PlaysTheChosenAnimationOnEveryShow) {
    Put("FMovie2.gif", GifBytes(3));
    int random = 10;
    window.SetRandomSource([&] { return random; });
    window.ShowWindow();
    EXPECT_EQ(window.Animation()->File(), BuiltInAnimation(1));
    EXPECT_TRUE(window.Animation()->Playing());
    window.HideWindow();
    EXPECT_FALSE(window.Animation()->Playing());
    random = 55;
    window.ShowWindow();
    EXPECT_EQ(window.Animation()->File(), Folder() + "FMovie2.gif");
    random = 95;
    window.HideWindow();
    window.ShowWindow();
    EXPECT_EQ(window.Animation()->File(), BuiltInAnimation(4));
    // The animation keeps running past its last frame.
    QMovie* movie = window.Animation()->Movie();
    const int frames = movie->frameCount();
    int seen = 0;
    QObject::connect(movie, &QMovie::frameChanged, [&](int) { ++seen; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return seen > frames + 3; }, 10000)) << seen;
    EXPECT_TRUE(window.Animation()->Playing());
    window.HideWindow();
}

// The window decides nothing itself: the close button, the close box, Esc
// and the output-folder button go to the handler; the close box does not
// hide the window by itself.
TEST_F(ProcessWindow, HandsEveryRequestToItsHandler) {
    window.ShowWindow();
    Click(window.CloseButton());
    Click(window.OutputButton());
    window.close();
    EXPECT_TRUE(window.isVisible());
    QTest::keyClick(&window, Qt::Key_Escape);
    QTest::keyClick(&window, Qt::Key_Return);
    EXPECT_EQ(handler.calls,
              (std::vector<std::string>{"close button", "output folder", "close box", "escape"}));
    window.HideWindow();
    EXPECT_FALSE(window.isVisible());
}

TEST_F(ProcessWindow, MinimisingItMinimisesTheOwner) {
    window.ShowWindow();
    window.showMinimized();
    QTest::qWait(20);
    EXPECT_TRUE(owner.isMinimized());
}

} // namespace
} // namespace morvane::shell::qt::test
