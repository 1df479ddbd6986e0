/*
 * Binds an application's registry key under both the current user and the local machine, plus the
 * maker's key and the link list, and reads or writes named values through them.
 */
#include "shell/application_stores.h"

#include <exception>

namespace morvane::shell {

ApplicationStores::ApplicationStores(const std::string& applicationKey)
    : user(applicationKey, TRegedit::Root::CurrentUser),
      application(applicationKey, TRegedit::Root::LocalMachine),
      maker(kMakerKey, TRegedit::Root::LocalMachine),
      links(kLinksKey, TRegedit::Root::LocalMachine) {}

std::string ApplicationStores::GuideLink() const {
    return application.ReadString("GuideLink", kMakerHomePage);
}

std::string ApplicationStores::FreeOffersLink() const {
    return links.ReadString("FreeOffersLink", kMakerHomePage);
}

std::string ApplicationStores::HowToTranslateLink() const {
    return links.ReadString("HowToTranslateLink", kMakerHomePage);
}

std::string ApplicationStores::PathToEditor() const {
    return maker.ReadString("PathToEditor", "");
}

bool ApplicationStores::FirstRun() const {
    // Any exception while reading counts as a first run, and the error is not passed on.
    try {
        return user.ReadBool("FirstRun", true);
    } catch (const std::exception&) {
        return true;
    }
}

errors::Status ApplicationStores::MarkFirstRunDone() const {
    // A failed write, unlike a failed read in FirstRun, comes back as a Status carrying the
    // exception's message.
    try {
        user.WriteBool("FirstRun", false);
        return {};
    } catch (const std::exception& e) {
        return errors::Fail(e.what());
    }
}

} // namespace morvane::shell
