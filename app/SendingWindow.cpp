// SPDX-License-Identifier: MIT
// The Sending window's controls and the sending options they hold.
#include "app/SendingWindow.h"

#include "app/PageParts.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <utility>

namespace mailvane {

// Builds the SMTP group as a four-row grid (server with port, security, login, password file) with
// the help under it, then the archive group. Reset() runs last, after the radio buttons are
// connected, so the first Show already sets the port placeholder.
SendingWindow::SendingWindow(QWidget* parent)
    : SettingsWindow(parent, "SendingWindow", "Sending", "sendingPage") {
    const DesignScale& d = Scale();
    QVBoxLayout* column = PageColumn();

    smtpGroup = Named(new QGroupBox(QStringLiteral("SMTP server"), page), "smtpGroup");
    smtpHostCaption = CaptionLabel("&Server", smtpGroup, "smtpHostCaption");
    smtpHostEdit = CaptionedField(smtpGroup, "smtpHostEdit", smtpHostCaption);
    smtpHostEdit->setPlaceholderText(QStringLiteral("smtp.example.com"));
    smtpHostEdit->setMinimumWidth(d(150));
    smtpPortCaption = CaptionLabel("&Port", smtpGroup, "smtpPortCaption");
    smtpPortEdit = CaptionedField(smtpGroup, "smtpPortEdit", smtpPortCaption);
    smtpPortEdit->setFixedWidth(d(48));
    securityCaption = CaptionLabel("Security", smtpGroup, "securityCaption");
    // The words mailvane-gen takes; the port field shows the port each
    // uses when none is typed.
    startTlsRadio =
        Named(new QRadioButton(QStringLiteral("s&tarttls"), smtpGroup), "startTlsRadio");
    tlsRadio = Named(new QRadioButton(QStringLiteral("t&ls"), smtpGroup), "tlsRadio");
    noTlsRadio = Named(new QRadioButton(QStringLiteral("&none"), smtpGroup), "noTlsRadio");
    // Each button, once checked, shows its security's default port as the port field's
    // placeholder, so an empty port shows the port that will be used. The radios share smtpGroup
    // as their parent, so checking one unchecks the others; the toggled(false) that follows is
    // ignored by the check on `on`. The field is the connection's context, so the connection ends
    // when the field is destroyed.
    for (const SmtpSecurity security :
         {SmtpSecurity::StartTls, SmtpSecurity::Tls, SmtpSecurity::None}) {
        QRadioButton* button = SecurityButton(security);
        SetTextColor(button, kNavy);
        connect(button, &QRadioButton::toggled, smtpPortEdit, [this, security](bool on) {
            if (on)
                smtpPortEdit->setPlaceholderText(QString::number(DefaultSmtpPort(security)));
        });
    }
    smtpUserCaption = CaptionLabel("L&ogin", smtpGroup, "smtpUserCaption");
    smtpUserEdit = CaptionedField(smtpGroup, "smtpUserEdit", smtpUserCaption);
    passwordFileCaption = CaptionLabel("Pass&word file", smtpGroup, "passwordFileCaption");
    passwordFileEdit = CaptionedField(smtpGroup, "passwordFileEdit", passwordFileCaption);
    passwordFileEdit->setPlaceholderText(QStringLiteral("/home/site/smtp-password"));
    smtpHelp = HelpLabel("Without a server the web server sends the email. The password is read "
                         "on the server, from this file outside the web root.",
                         d, smtpGroup, "smtpHelp");
    {
        QVBoxLayout* inner = GroupColumn(smtpGroup, d);
        auto* grid = new QGridLayout;
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setHorizontalSpacing(d(10));
        grid->setVerticalSpacing(d(4));
        // The host takes all spare width in its row, while the port caption and the fixed-width
        // port field sit beside it.
        auto* server = new QHBoxLayout;
        server->setContentsMargins(0, 0, 0, 0);
        server->setSpacing(d(10));
        server->addWidget(smtpHostEdit, 1);
        server->addWidget(smtpPortCaption);
        server->addWidget(smtpPortEdit);
        auto* security = new QHBoxLayout;
        security->setContentsMargins(0, 0, 0, 0);
        security->setSpacing(d(16));
        for (QRadioButton* button : {startTlsRadio, tlsRadio, noTlsRadio})
            security->addWidget(button);
        // The stretch keeps the three buttons packed to the left.
        security->addStretch(1);
        grid->addWidget(smtpHostCaption, 0, 0);
        grid->addLayout(server, 0, 1);
        grid->addWidget(securityCaption, 1, 0);
        grid->addLayout(security, 1, 1);
        grid->addWidget(smtpUserCaption, 2, 0);
        grid->addWidget(smtpUserEdit, 2, 1);
        grid->addWidget(passwordFileCaption, 3, 0);
        grid->addWidget(passwordFileEdit, 3, 1);
        // Only the field column widens, so the captions keep their width.
        grid->setColumnStretch(1, 1);
        // The help under the fields, outside the grid: a grid gives a
        // wrapped label less height than it asks for.
        inner->addLayout(grid);
        AddRow(inner, d(8), d(10), {smtpHelp});
    }
    column->addWidget(smtpGroup);

    archiveGroup = Named(new QGroupBox(QStringLiteral("Archive"), page), "archiveGroup");
    archiveCaption = CaptionLabel("&Folder", archiveGroup, "archiveCaption");
    archiveFolderEdit = CaptionedField(archiveGroup, "archiveFolderEdit", archiveCaption);
    archiveFolderEdit->setPlaceholderText(QStringLiteral("/home/site/mail-archive"));
    archiveFolderEdit->setMinimumWidth(d(265));
    archiveHelp = HelpLabel("Folder on the server that keeps a copy of every email, outside the "
                            "web root.",
                            d, archiveGroup, "archiveHelp");
    {
        QVBoxLayout* inner = GroupColumn(archiveGroup, d);
        AddRow(inner, d(8), d(10), {archiveCaption, archiveFolderEdit});
        AddRow(inner, d(16), d(10), {archiveHelp});
    }
    column->addWidget(archiveGroup);

    Reset();
}

// StartTls, and any value the switch does not name, falls through to startTlsRadio.
QRadioButton* SendingWindow::SecurityButton(SmtpSecurity security) const {
    switch (security) {
    case SmtpSecurity::Tls:
        return tlsRadio;
    case SmtpSecurity::None:
        return noTlsRadio;
    case SmtpSecurity::StartTls:
        break;
    }
    return startTlsRadio;
}

// The security is read in the order tls, none, else starttls, so with no button checked the result
// is StartTls, the same fallback SecurityButton uses. The port stays text, and an empty port is
// returned empty.
SendingOptions SendingWindow::Options() const {
    SendingOptions options;
    SmtpOptions& smtp = options.Smtp;
    smtp.Host = FromQt(smtpHostEdit->text());
    smtp.Port = FromQt(smtpPortEdit->text());
    smtp.Security = tlsRadio->isChecked()     ? SmtpSecurity::Tls
                    : noTlsRadio->isChecked() ? SmtpSecurity::None
                                              : SmtpSecurity::StartTls;
    smtp.User = FromQt(smtpUserEdit->text());
    smtp.PasswordFile = FromQt(passwordFileEdit->text());
    options.ArchiveDir = FromQt(archiveFolderEdit->text());
    return options;
}

void SendingWindow::Show(const SendingOptions& options) {
    smtpHostEdit->setText(ToQt(options.Smtp.Host));
    smtpPortEdit->setText(ToQt(options.Smtp.Port));
    // Checking one button is enough: the auto-exclusive group unchecks the others and fires the
    // placeholder update.
    SecurityButton(options.Smtp.Security)->setChecked(true);
    smtpUserEdit->setText(ToQt(options.Smtp.User));
    passwordFileEdit->setText(ToQt(options.Smtp.PasswordFile));
    archiveFolderEdit->setText(ToQt(options.ArchiveDir));
}

// Shows empty fields and SmtpOptions' default security, which also sets the port placeholder
// through the toggled connection.
void SendingWindow::Reset() {
    Show(SendingOptions{});
}

// Fields that are not this window's give nullptr. The security choice is reached through
// noTlsRadio, whichever button is checked.
QWidget* SendingWindow::FieldWidget(InputField field) const {
    switch (field) {
    case InputField::SmtpServer:
        return smtpHostEdit;
    case InputField::SmtpPort:
        return smtpPortEdit;
    case InputField::SmtpSecurity:
        return noTlsRadio;
    case InputField::SmtpUser:
        return smtpUserEdit;
    case InputField::SmtpPasswordFile:
        return passwordFileEdit;
    case InputField::ArchiveFolder:
        return archiveFolderEdit;
    default:
        return nullptr;
    }
}

} // namespace mailvane
