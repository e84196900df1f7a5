#pragma once
// The window of one group: its name, the group gain fader, the group mute
// button, and one strip per member input (device name, link text, channel
// letter, level bar and signal light). The user sets gain and mute, scrolls
// the strips, collapses the window to its title bar, moves it by the title
// bar, edits the group in the add-group dialog, opens a member device's
// editor, and deletes the group by closing the window. It keeps no group
// data: it draws the group record and the devices as the session has them.

#include "groups/GroupOperations.h"
#include "language/Relabel.h"
#include "shell/LevelMeters.h"

#include <QWidget>

#include <array>
#include <optional>

namespace olvo {

class DeviceSession;
class GroupWindows;
class RelabelRegistry;
class ShapeBox;
class SkinLabel;
class UCSliderGain;
class UCvScroll;
struct LanguageNameTables;

struct GroupWindowSetup {
    GroupOperations* ops = nullptr;               // required
    const DeviceSession* session = nullptr;       // required
    RelabelRegistry* relabel = nullptr;           // required
    const LanguageNameTables* names = nullptr;    // required: the mute caption
};

class FrmGroupEdit : public QWidget {
    Q_OBJECT
public:
    // The owner shows the link texts, marks tiles, opens the editor and the
    // settings dialog, and keeps the window's place.
    FrmGroupEdit(GroupWindows& owner, const GroupWindowSetup& setup, int group, QWidget* parent = nullptr);
    ~FrmGroupEdit() override;

    int Group() const { return group_; }

    // Builds the whole window for the group again: texts, strips, layout,
    // gain and mute.
    void InitFrmGroup();
    // The strips of one device after it was connected, disconnected or changed.
    void RefreshListFrmGroup(int slot);
    // A strip's signal light and level bar (twips; nothing: hidden).
    void SetMeter(int member, LedPicture led, std::optional<double> widthTwips);
    // The program closes the window itself: no question.
    void CloseQuietly();

    // The user's actions, as the controls raise them.
    void MuteClick();
    void GainMoved(int position);
    void GainTyped(const QString& text);
    void CollapseClick();
    void SettingsClick();
    void ScrollTo(int value);
    void StripPressed(int member, bool held);
    void StripDoubleClicked(int member);

    bool Collapsed() const { return collapsed_; }
    // What the window shows (tests and pictures look at them).
    SkinLabel* TitleLabel() const { return labelTitleBar_; }
    UCSliderGain* GainFader() const { return sliderGain_; }
    ShapeBox* MuteShape() const { return shapeMute_; }
    SkinLabel* CollapsedMute() const { return imgWinMute_; }
    SkinLabel* CloseButton() const { return winBtn_[0]; }
    UCvScroll* ScrollBar() const { return scroll_; }
    QWidget* StripArea() const { return frameMobile_; }
    QWidget* Viewport() const { return frameFix_; }
    // The strip of a member input (nullptr when it has none).
    struct Strip;
    const Strip* StripOf(int member) const;
    QString StripName(int member) const;
    QString StripLink(int member) const;
    QString StripChannel(int member) const;
    bool StripHatched(int member) const;
    int StripRow(int member) const;
    bool StripBarVisible(int member) const;

signals:
    // The window has closed (deleted or closed by the program).
    void Closed(int group);
    // The window was built again: its strips show no level until the next poll draws them.
    void Rebuilt(int group);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Build();
    void Relabel();
    void AddStrip(int member);
    void RemoveStrip(int member);
    void ShowGainAndMute();
    void ShowStripLook(int member);
    void LayOut();
    // The window or its MDI frame, whichever the user moves.
    QWidget* Placed();

    GroupWindows& owner_;
    GroupWindowSetup setup_;
    GroupOperations& ops_;
    const DeviceSession& session_;
    int group_;
    bool collapsed_ = false;
    bool quiet_ = false;
    bool dragging_ = false;
    QPointF dragOrigin_;
    RelabelRegistry::Handle relabel_;

    SkinLabel* imageTitlebar_ = nullptr;
    SkinLabel* labelMoveFrm_ = nullptr;
    SkinLabel* labelTitleBar_ = nullptr;
    SkinLabel* imgWinMute_ = nullptr;
    SkinLabel* imageSettings_ = nullptr;
    std::array<SkinLabel*, 2> winBtn_{};
    QWidget* frameParGain_ = nullptr;
    SkinLabel* labelGain_ = nullptr;
    UCSliderGain* sliderGain_ = nullptr;
    SkinLabel* labelLevel_ = nullptr;
    SkinLabel* labelLevelUnit_ = nullptr;
    QWidget* frameParMute_ = nullptr;
    ShapeBox* shapeMute_ = nullptr;
    SkinLabel* labelMuteFix_ = nullptr;
    SkinLabel* labelMute_ = nullptr;
    QWidget* frameTitle_ = nullptr;
    std::array<ShapeBox*, 2> shapeTabDev_{};
    std::array<SkinLabel*, 3> label3_{};
    QWidget* frameFix_ = nullptr;
    QWidget* frameMobile_ = nullptr;
    UCvScroll* scroll_ = nullptr;
    std::array<Strip*, kGroupMembers> strips_{};
};

} // namespace olvo
