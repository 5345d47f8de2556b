// SPDX-License-Identifier: MIT
// The Robots window's controls and the robot options they hold.
#include "app/RobotsWindow.h"

#include "app/PageParts.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>

namespace mailvane {

// Builds the page top to bottom in the order it is laid out: the robot-check numbers in one grid,
// then four groups of a caption, a wide field and help under it, then the confirmation check box.
// Each group is added to the page column as soon as it is built, and SettingsWindow takes Tab
// order from the order the controls are made, so moving a block here moves it in both the layout
// and the Tab order.
RobotsWindow::RobotsWindow(QWidget* parent)
    : SettingsWindow(parent, "RobotsWindow", "Robots", "robotsPage") {
    // d(n) turns a design size into pixels from the scale the window was made with, so every
    // margin, spacing and width below grows with the window's font.
    const DesignScale& d = Scale();
    QVBoxLayout* column = PageColumn();

    // The three numbers: a caption, a short field and its help beside it.
    robotChecksGroup =
        Named(new QGroupBox(QStringLiteral("Robot checks"), page), "robotChecksGroup");
    {
        auto* grid = new QGridLayout;
        grid->setContentsMargins(d(8), 0, 0, 0);
        grid->setHorizontalSpacing(d(10));
        grid->setVerticalSpacing(d(4));
        // The rows start at grid row 0; in each entry the caption text's & marks its mnemonic
        // letter, and the three names go to the caption, the field and the help, in that order.
        AddNumberRows(grid, 0,
                      {{minSecondsCaption,
                        minSecondsEdit,
                        minSecondsHelp,
                        "&Seconds",
                        "least time on the page (needs JavaScript)",
                        {"minSecondsCaption", "minSecondsEdit", "minSecondsHelp"}},
                       {maxLinksCaption,
                        maxLinksEdit,
                        maxLinksHelp,
                        "&Links",
                        "most links in a message",
                        {"maxLinksCaption", "maxLinksEdit", "maxLinksHelp"}},
                       {rateLimitCaption,
                        rateLimitEdit,
                        rateLimitHelp,
                        "Per &hour",
                        "most emails from one visitor",
                        {"rateLimitCaption", "rateLimitEdit", "rateLimitHelp"}}},
                      robotChecksGroup, d);
        // Only column 2, the help beside each field, takes spare width, so the captions and short
        // fields keep their own widths however wide the group gets.
        grid->setColumnStretch(2, 1);
        GroupColumn(robotChecksGroup, d)->addLayout(grid);
    }
    column->addWidget(robotChecksGroup);

    // A folder and the site list: a caption and a wide field, help under.
    struct FieldGroup {
        QGroupBox*& Box;
        QLabel*& Caption;
        QLineEdit*& Field;
        QLabel*& Help;
        const char* Title;
        const char* CaptionText;
        const char* HelpText;
        // The names are in the order box, caption, field, help, which are the indices 0 to 3 the
        // loop reads.
        const char* Names[4];
    };
    const FieldGroup groups[] = {
        {countersGroup,
         countersCaption,
         countersFolderEdit,
         countersHelp,
         "Counters folder",
         "&Folder",
         "Server folder for the hourly counts, outside the web root.",
         {"countersGroup", "countersCaption", "countersFolderEdit", "countersHelp"}},
        {allowedSitesGroup,
         allowedSitesCaption,
         allowedSitesEdit,
         allowedSitesHelp,
         "Allowed sites",
         "S&ites",
         "Sites the form may be sent from, a space between them.",
         {"allowedSitesGroup", "allowedSitesCaption", "allowedSitesEdit", "allowedSitesHelp"}},
        {trustedProxiesGroup,
         trustedProxiesCaption,
         trustedProxiesEdit,
         trustedProxiesHelp,
         "Trusted proxies",
         "&Proxies",
         "The CDN's or proxy's addresses, a space between them.",
         {"trustedProxiesGroup", "trustedProxiesCaption", "trustedProxiesEdit",
          "trustedProxiesHelp"}},
        {scriptFileGroup,
         scriptFileCaption,
         scriptFileEdit,
         scriptFileHelp,
         "Page script",
         "Fil&e",
         "A file beside the script for the page's script (for a CSP).",
         {"scriptFileGroup", "scriptFileCaption", "scriptFileEdit", "scriptFileHelp"}},
    };
    for (const FieldGroup& g : groups) {
        g.Box = Named(new QGroupBox(QString::fromLatin1(g.Title), page), g.Names[0]);
        // The caption is made before the field because CaptionedField is handed it.
        g.Caption = CaptionLabel(g.CaptionText, g.Box, g.Names[1]);
        g.Field = CaptionedField(g.Box, g.Names[2], g.Caption);
        // The minimum width keeps a folder path or a list of sites readable even when the page is
        // narrow.
        g.Field->setMinimumWidth(d(265));
        g.Help = HelpLabel(g.HelpText, d, g.Box, g.Names[3]);
        QVBoxLayout* inner = GroupColumn(g.Box, d);
        // The caption and the field share one row; the help goes on its own row under them.
        AddRow(inner, d(8), d(10), {g.Caption, g.Field});
        AddRow(inner, d(16), d(10), {g.Help});
        column->addWidget(g.Box);
    }

    confirmationGroup =
        Named(new QGroupBox(QStringLiteral("Confirmation page"), page), "confirmationGroup");
    hideAddressCheckBox =
        Named(new QCheckBox(QStringLiteral("Hide the &address"), confirmationGroup),
              "hideAddressCheckBox");
    SetTextColor(hideAddressCheckBox, kNavy);
    hideAddressHelp = HelpLabel("Shows the recipient's name, never an email address.", d,
                                confirmationGroup, "hideAddressHelp");
    {
        QVBoxLayout* inner = GroupColumn(confirmationGroup, d);
        AddRow(inner, d(8), d(10), {hideAddressCheckBox});
        AddRow(inner, d(16), d(10), {hideAddressHelp});
    }
    column->addWidget(confirmationGroup);

    // The fields start out holding RobotOptions' defaults, which are also what
    // OnDemandWindow::Current returns before this window is made.
    Reset();
}

// The numbers are read back as text exactly as typed, and nothing is checked here. The lists are
// split on single spaces with empty parts dropped, so " a.com  b.com " gives {"a.com", "b.com"}
// and a blank field gives an empty list. Only the space separates entries: "a.com\tb.com" stays a
// single entry.
RobotOptions RobotsWindow::Options() const {
    RobotOptions options;
    options.MinSeconds = FromQt(minSecondsEdit->text());
    options.MaxLinks = FromQt(maxLinksEdit->text());
    options.RateLimit = FromQt(rateLimitEdit->text());
    options.StateDir = FromQt(countersFolderEdit->text());
    for (const QString& site : allowedSitesEdit->text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
        options.Sites.push_back(FromQt(site));
    for (const QString& proxy :
         trustedProxiesEdit->text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
        options.TrustedProxies.push_back(FromQt(proxy));
    options.ScriptFile = FromQt(scriptFileEdit->text());
    options.HideAddress = hideAddressCheckBox->isChecked();
    return options;
}

// Show is the reverse of Options(): each list is joined with one space. Show followed by Options()
// gives back the same lists only while no entry is empty or holds a space, because splitting drops
// the first and breaks up the second.
void RobotsWindow::Show(const RobotOptions& options) {
    minSecondsEdit->setText(ToQt(options.MinSeconds));
    maxLinksEdit->setText(ToQt(options.MaxLinks));
    rateLimitEdit->setText(ToQt(options.RateLimit));
    countersFolderEdit->setText(ToQt(options.StateDir));
    QStringList sites;
    for (const std::string& site : options.Sites)
        sites << ToQt(site);
    allowedSitesEdit->setText(sites.join(QLatin1Char(' ')));
    QStringList proxies;
    for (const std::string& proxy : options.TrustedProxies)
        proxies << ToQt(proxy);
    trustedProxiesEdit->setText(proxies.join(QLatin1Char(' ')));
    scriptFileEdit->setText(ToQt(options.ScriptFile));
    hideAddressCheckBox->setChecked(options.HideAddress);
}

// Called by the constructor and by OnDemandWindow::Reset.
void RobotsWindow::Reset() {
    Show(RobotOptions{});
}

// Maps each InputField to the control that edits it. A field that belongs to another window gets
// nullptr, and so does the confirmation check box, which has no case here.
QWidget* RobotsWindow::FieldWidget(InputField field) const {
    switch (field) {
    case InputField::MinSeconds:
        return minSecondsEdit;
    case InputField::MaxLinks:
        return maxLinksEdit;
    case InputField::RateLimit:
        return rateLimitEdit;
    case InputField::StateFolder:
        return countersFolderEdit;
    case InputField::AllowedSites:
        return allowedSitesEdit;
    case InputField::TrustedProxies:
        return trustedProxiesEdit;
    case InputField::ScriptFile:
        return scriptFileEdit;
    default:
        return nullptr;
    }
}

} // namespace mailvane
