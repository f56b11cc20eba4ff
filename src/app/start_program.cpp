#include "app/start_program.h"

#include <QApplication>
#include <memory>

#include "app/design_fonts.h"
#include "app/dialog_translation.h"
#include "app/main_window.h"
#include "app/qt_desktop.h"
#include "ui/browser/listing_loader.h"
#include "ui/common/shared_state.h"
#include "ui/pack/pack_windows.h"

namespace varneth {

namespace {

// Runs CleanUpAtExit when StartProgram ends, whichever way it ends.
class CleanUpRegistration {
  public:
    explicit CleanUpRegistration(SharedState& state) : state_(state) {}
    ~CleanUpRegistration() { CleanUpAtExit(state_); }
    CleanUpRegistration(const CleanUpRegistration&) = delete;
    CleanUpRegistration& operator=(const CleanUpRegistration&) = delete;

  private:
    SharedState& state_;
};

}  // namespace

void PrepareSharedState(SharedState& state, const ProgramSetup& setup, Desktop& desktop) {
    state.ListMatcher = std::make_unique<PatternMatcher>();
    state.LinkMatcher = std::make_unique<PatternMatcher>();
    state.addresses = setup.addresses;
    state.desktop = &desktop;
}

void CleanUpAtExit(SharedState& state) {
    state.ListBaseUrl = Text();
    state.ListMatcher.reset();
    state.DownloadPageUrl = Text();
    state.LinkMatcher.reset();
}

int StartProgram(const ProgramSetup& setup) {
    PrepareDesignFonts();
    const DialogTranslation chineseDialogs;  // missing: Qt's dialogs stay in English
    QtDesktop realDesktop;
    SharedState state;
    PrepareSharedState(state, setup, setup.desktop ? *setup.desktop : realDesktop);
    CleanUpRegistration cleanUp(state);  // runs after the window below is gone

    auto window = std::make_unique<MainWindow>(state);
    // The first page's fetch waits for the window's first frame. Started at once, its worker
    // loads the transfer library and shakes hands with the site while the window lays out its
    // text: on two cores that put off the first frame by a third, and the rows came no sooner.
    window->loader().HoldFetchesUntilPainted(window.get());
    window->OnMainWindowCreated();
    window->show();
    if (setup.onShown)
        setup.onShown(*window);
    QApplication::exec();
    // The loads still running are cancelled and joined before the shared state goes away.
    window->StopListingLoads();
    window.reset();
    DeletePackWindows();  // closed ones not yet deleted; their children and workers end first
    return 0;
}

int StartProgram() {
    return StartProgram(ProgramSetup{});
}

}  // namespace varneth
