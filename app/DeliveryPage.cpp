// SPDX-License-Identifier: MIT
// The Delivery page's controls and the delivery options they hold.
#include "app/DeliveryPage.h"

#include "app/PageParts.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <utility>

namespace mailvane {

// Builds the page from top to bottom, since each group is appended to the page column as it is
// made: sender, email and form, thank-you page, more settings, then a stretch that keeps them at
// the top. Reset runs last, so the two fields start empty and the three boxes unchecked.
DeliveryPage::DeliveryPage(const DesignScale& d) {
    setObjectName(QStringLiteral("deliveryPage"));
    deliveryBevel = Named(new QFrame(this), "deliveryBevel");
    QVBoxLayout* page = BevelledPage(this, deliveryBevel, d(8), d(7));
    // A group with a caption and its field in one row, the help line under
    // them; the names are the group's, the caption's, the field's and the
    // help line's.
    struct FieldGroup {
        // References to the page's own pointer members, so the lambda's assignments through g fill
        // senderGroup, senderCaption and the rest directly; a struct of plain pointers would leave
        // those members null.
        QGroupBox*& Box;
        QLabel*& Caption;
        QLineEdit*& Field;
        QLabel*& Help;
    };
    // Makes one captioned group and appends it to the page, so the order of the calls is the order
    // on screen; names holds the object names in the order group, caption, field, help, read as
    // names[0] to names[3] below.
    const auto fieldGroup = [&](FieldGroup g, const char* title, const char* caption,
                                const char* helpText, const char* const(&names)[4]) {
        g.Box = Named(new QGroupBox(QString::fromLatin1(title), this), names[0]);
        g.Caption = CaptionLabel(caption, g.Box, names[1]);
        g.Field = CaptionedField(g.Box, names[2], g.Caption);
        g.Help = HelpLabel(helpText, d, g.Box, names[3]);
        g.Field->setMinimumWidth(d(265));
        QVBoxLayout* column = GroupColumn(g.Box, d, 4);
        AddRow(column, d(8), d(10), {g.Caption, g.Field});
        AddRow(column, d(16), d(10), {g.Help});
        page->addWidget(g.Box);
    };

    // senderAddressEdit, made here, is what Options reads as SenderAddress and what FieldWidget
    // gives for InputField::SenderAddress.
    fieldGroup({senderGroup, senderCaption, senderAddressEdit, senderHelp}, "Sender address",
               "&Sender", "Address on your site that the emails are sent from.",
               {"senderGroup", "senderCaption", "senderAddressEdit", "senderHelp"});

    mailAndFormGroup =
        Named(new QGroupBox(QStringLiteral("Email and form"), this), "mailAndFormGroup");
    utf8CheckBox =
        Named(new QCheckBox(QStringLiteral("Send as &UTF-8"), mailAndFormGroup), "utf8CheckBox");
    utf8Help = HelpLabel("Lets people write in any language, accents and all.", d, mailAndFormGroup,
                         "utf8Help");
    spamTrapCheckBox =
        Named(new QCheckBox(QStringLiteral("Spam &trap"), mailAndFormGroup), "spamTrapCheckBox");
    spamTrapHelp = HelpLabel("A hidden field for robots, their emails get dropped.", d,
                             mailAndFormGroup, "spamTrapHelp");
    modernHtmlCheckBox = Named(new QCheckBox(QStringLiteral("&Modern html"), mailAndFormGroup),
                               "modernHtmlCheckBox");
    modernHtmlHelp = HelpLabel("Html5 form with labels, checked by the browser too.", d,
                               mailAndFormGroup, "modernHtmlHelp");
    {
        QVBoxLayout* column = GroupColumn(mailAndFormGroup, d, 2);
        const std::pair<QCheckBox*, QLabel*> rows[] = {{utf8CheckBox, utf8Help},
                                                       {spamTrapCheckBox, spamTrapHelp},
                                                       {modernHtmlCheckBox, modernHtmlHelp}};
        // Each box gets its help line on the next row; extra space goes between pairs only, so
        // none follows the last pair, the Modern html one.
        for (const auto& [box, line] : rows) {
            SetTextColor(box, kNavy);
            AddRow(column, d(8), d(10), {box});
            AddRow(column, d(16), d(10), {line});
            if (box != modernHtmlCheckBox)
                column->addSpacing(d(5));
        }
    }
    page->addWidget(mailAndFormGroup);

    // The same helper as the sender group, placed third; thankYouEdit is what Options reads as
    // ThankYouUrl.
    fieldGroup({thankYouGroup, thankYouCaption, thankYouEdit, thankYouHelp}, "Thank you page",
               "&Page", "Page shown after sending, instead of the normal one.",
               {"thankYouGroup", "thankYouCaption", "thankYouEdit", "thankYouHelp"});

    moreSettingsGroup =
        Named(new QGroupBox(QStringLiteral("More settings"), this), "moreSettingsGroup");
    // The three buttons share one row; no click is connected on this page, which only holds them
    // as public members.
    robotsButton =
        Named(FlatButton(QStringLiteral("&Robot checks"), "document-edit", moreSettingsGroup),
              "robotsButton");
    robotsButton->setToolTip(QStringLiteral("Time on the page, links, emails an hour, sites."));
    sendingButton =
        Named(FlatButton(QStringLiteral("Ser&ver and archive"), "document-edit", moreSettingsGroup),
              "sendingButton");
    sendingButton->setToolTip(QStringLiteral("SMTP server, a copy of every email."));
    fieldsButton = Named(FlatButton(QStringLiteral("Fi&elds"), "document-edit", moreSettingsGroup),
                         "fieldsButton");
    fieldsButton->setToolTip(QStringLiteral("Your own fields, consent, language, attachments."));
    AddRow(GroupColumn(moreSettingsGroup, d, 4), d(8), d(10),
           {robotsButton, sendingButton, fieldsButton});
    page->addWidget(moreSettingsGroup);
    page->addStretch(1);

    Reset();
}

// Reads the controls as they are at the call, so it can be called any number of times; no text is
// trimmed here, so what was typed, spaces included, goes to FromQt as it stands. The Spam trap box
// sets Honeypot.
DeliveryOptions DeliveryPage::Options() const {
    DeliveryOptions options;
    options.SenderAddress = FromQt(senderAddressEdit->text());
    options.Utf8 = utf8CheckBox->isChecked();
    options.Honeypot = spamTrapCheckBox->isChecked();
    options.ModernHtml = modernHtmlCheckBox->isChecked();
    options.ThankYouUrl = FromQt(thankYouEdit->text());
    return options;
}

// Also the constructor's last step; after it Options gives empty texts and three false flags.
void DeliveryPage::Reset() {
    senderAddressEdit->clear();
    thankYouEdit->clear();
    for (QCheckBox* box : {utf8CheckBox, spamTrapCheckBox, modernHtmlCheckBox})
        box->setChecked(false);
}

// Only the sender address and the thank-you page are on this page; any other InputField, such as
// Consent, which FieldsWindow answers, gives nullptr.
QWidget* DeliveryPage::FieldWidget(InputField field) const {
    switch (field) {
    case InputField::SenderAddress:
        return senderAddressEdit;
    case InputField::ThankYouUrl:
        return thankYouEdit;
    default:
        return nullptr;
    }
}

} // namespace mailvane
