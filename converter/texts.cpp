/*
 * Lists every text ID for checks over the whole table, fills "%1".."%9" placeholders, and builds
 * the refused-files question out of three texts.
 */
#include "converter/texts.h"

namespace morvane::converter::texts {

std::initializer_list<TextId> All() {
    // The list is static, so the array behind the returned list lives for the whole program.
    static constexpr std::initializer_list<TextId> all{
        kPresetsFileMissing,
        kNoOutputFolder,
        kOutputOnOpticalDrive,
        kOutputFolderNotCreated,
        kNoTitles,
        kDvdCreated,
        kCannotOpenFile,
        kNotATitle,
        kCreateFailed,
        kReplaceVideoTs,
        kBurnerNotStarted,
        kInputMissing,
        kInputIsFolder,
        kTooManyTitles,
        kTooBigForDisc,
        kNeedsDualLayer,
        kOutputFolderBusy,
        kInputInsideOutput,
        kSettingsDamaged,
        kBurnerFailed,
        kPresetsFileFaulty,
        kTooLongToFit,
        kProgressCaption,
        kWeRecommend,
        kVisitItsPage,
        kSomeFilesRefused,
        kStop,
        kClose,
        kProgressWindowCaption,
        kOutputFolderButton,
        kLaunchCaption,
        kLaunchTitle,
        kLaunchWait,
        kLaunchAutoStart,
        kLaunchNothing,
        kLaunchContinue,
        kLaunchCancel,
    };
    return all;
}

std::string Fill(std::string_view text, std::initializer_list<std::string_view> values) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        // Only "%1".."%9" with a matching value are replaced; for example, Fill("%1 of %2", {"3"})
        // gives "3 of %2", while "%0" or a trailing "%" stays as written.
        if (text[i] == '%' && next >= '1' && next <= '9' &&
            static_cast<size_t>(next - '1') < values.size()) {
            out += *(values.begin() + (next - '1'));
            // Skips the digit so it is not copied after the value; the inserted value is never
            // scanned for placeholders.
            ++i;
            continue;
        }
        out += text[i];
    }
    return out;
}

shell::Message RefusedFilesQuestion() {
    std::string text = shell::Text(kSomeFilesRefused) + "\n\n" + shell::Text(kWeRecommend) + " " +
                       shell::Text(kVisitItsPage);
    // The joined text becomes the body, while the message keeps `kSomeFilesRefused` as its ID.
    return shell::MakeMessage(shell::MessageKind::Confirmation, kSomeFilesRefused, std::move(text));
}

} // namespace morvane::converter::texts
