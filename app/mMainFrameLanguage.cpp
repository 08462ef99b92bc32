// The language switch: a new locale, then every text of the window that the
// descriptions or the code gave it, built again in the new language.
#include "app/mMainFrame.h"

#include "app/mApplication.h"
#include "app/mLanguages.h"
#include "app/mNotebook.h"
#include "app/mTimerRules.h"
#include "model/mConfiguration.h"
#include "views/mFinishedList.h"
#include "views/mInProgressList.h"
#include "views/mTaskBarIcon.h"
#include "views/mViewTools.h"

#include <wx/button.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/toolbar.h>
#include <wx/xrc/xmlres.h>

void mMainFrame::OnLanguageMenu(wxCommandEvent &event) {
    const mLanguageEntry *entry = mLanguages::ByMenuId(event.GetId());
    if (!entry)
        return;
    // The switch replaces the menu bar whose item sent this event: it runs
    // once the toolkit is done with the item. Until then the toolkit's own
    // tick on the item stays, so the menu shows one choice all the time.
    const int code = entry->storedCode;
    MarkCurrentLanguageMenu(code);
    CallAfter([this, code] { SetLanguage(code); });
}

void mMainFrame::SetLanguage(int storedCode) {
    if (locales)
        mApplication::InstallLanguage(*locales, storedCode);
    if (mainTimer)
        mainTimer->Stop();

    wxXmlResource *resources = wxXmlResource::Get();
    if (wxMenuBar *loaded = resources->LoadMenuBar("menubar")) {
        wxMenuBar *previous = GetMenuBar();
        SetMenuBar(loaded); // detaches the previous bar without deleting it
        delete previous;
        menuBar = loaded;
    }
    wxToolBar *previousTools = GetToolBar();
    // A tool bar loaded for a frame attaches itself to it.
    if (wxToolBar *loaded = resources->LoadToolBar(this, "toolbar")) {
        SetToolBar(loaded);
        if (previousTools && previousTools != loaded)
            previousTools->Destroy();
        toolBar = loaded;
    }

    MarkCurrentLanguageMenu(storedCode);
    MarkSessionItems();

    mViewTools::FindChild<mInProgressList>(this, "inprogresslist")->GenerateList(imageList);
    mViewTools::FindChild<mFinishedList>(this, "finishedlist")->GenerateList(imageList);
    if (auto *notebook = mViewTools::FindChild<mNotebook>(this, "notebook01"))
        notebook->ReSetPagesLabel();
    if (auto *label = mViewTools::FindChild<wxStaticText>(this, "lblpreview"))
        label->SetLabel(_("File type") + ":\n");
    if (auto *button = mViewTools::FindChild<wxButton>(this, "btnpreview"))
        button->SetLabel(_("Preview"));

    ShowStatusTexts();
    mConfiguration::Configurations(CONFIG_WRITE, LANGUAGE_REG, storedCode);
    Layout();
    if (mainTimer)
        mainTimer->Start(-1, wxTIMER_CONTINUOUS); // the period it had
}

void mMainFrame::MarkSessionItems() {
    if (!menuBar)
        return;
    if (wxMenuItem *item = menuBar->FindItem(XRCID("menushutdown")))
        item->Check(options.sessionShutdown);
    if (wxMenuItem *item = menuBar->FindItem(XRCID("menudisconnect")))
        item->Check(options.sessionDisconnect);
}

void mMainFrame::ShowStatusTexts() {
    if (!statusBar)
        return;
    statusMessage.clear();
    if (mTimerRules::ReleaseNumber(options.currentRelease) > mTimerRules::ReleaseNumber(VERSION))
        statusMessage = mTimerRules::NewReleaseNotice(options.currentRelease);
    SetStatusText(statusMessage, 0);
    SetStatusText(mTaskBarIcon::BandControlText(options), 2);
}

void mMainFrame::MarkCurrentLanguageMenu(int storedCode) {
    if (!menuBar)
        return;
    int count = 0;
    const mLanguageEntry *languages = mLanguages::Table(&count);
    // A code of no row (a hand-edited file) is the system's language, which
    // is what the window shows: one item is always ticked.
    bool known = false;
    for (int i = 0; i < count; ++i)
        known = known || languages[i].storedCode == storedCode;
    const int marked = known ? storedCode : 0;
    for (int i = 0; i < count; ++i)
        if (wxMenuItem *item = menuBar->FindItem(XRCID(languages[i].menuName)))
            if (item->IsCheckable())
                item->Check(languages[i].storedCode == marked);
}
