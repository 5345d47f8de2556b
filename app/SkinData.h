// SPDX-License-Identifier: MIT
// The skin component of the main window: a skin file is a Qt style sheet
// (UTF-8 text) that, once switched on, restyles the whole application and,
// switched off, gives back the style sheet the application had before.
// Widgets whose dynamic property "tag" is 99 keep their look.
#pragma once

#include "core/Result.h"

#include <QObject>
#include <QString>

class QWidget;

namespace mailvane {

// Widgets with this "tag" are left alone by the skin.
inline constexpr int kUnskinnedTag = 99;
// Property that every widget the skin may restyle carries while it is on;
// the skin's rules are narrowed to widgets that have it.
inline constexpr const char* kSkinnedProperty = "skinned";

// A Qt style sheet has no way to say "every widget except these", so each
// rule's selectors are narrowed instead: the widget a selector finally
// picks must carry kSkinnedProperty ("QGroupBox QLabel:hover" becomes
// "QGroupBox QLabel[skinned=\"true\"]:hover"). Comments are dropped from
// selectors; declaration blocks are copied unchanged.
QString NarrowToSkinnedWidgets(const QString& styleSheet);

class TSkinData : public QObject {
    Q_OBJECT
public:
    explicit TSkinData(QObject* parent = nullptr);
    ~TSkinData() override;

    const QString& SkinFile() const { return skinFile_; }
    void SetSkinFile(const QString& path) { skinFile_ = path; }

    bool Active() const { return active_; }
    // True reads SkinFile and applies it to the application (again, when
    // already on); false restores the application's earlier style sheet.
    // A skin file that can't be read leaves everything as it was.
    Status SetActive(bool active);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Apply(const QString& narrowedSheet);
    void Restore();

    QString skinFile_;
    bool active_ = false;
    QString previousSheet_;
};

// Gives the widget kSkinnedProperty, or takes it away when its tag is
// kUnskinnedTag. Returns whether that changed anything.
bool MarkForSkin(QWidget* widget);

} // namespace mailvane
