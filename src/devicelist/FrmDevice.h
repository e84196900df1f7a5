#pragma once
// The tile of one present device in the main window's grid: picture, name,
// address, online state, a mute button per channel and, for a device with a
// usage lock, the lock's lines. From the tile the user drags the device to
// another cell, shows its facts, mutes channels, opens the editor, removes
// the device and connects or disconnects it. The tile keeps no device data:
// it reads the session and redraws when the session says something changed.

#include <QPointer>
#include <QWidget>

#include <array>

class QTimer;

namespace olvo {

class DeviceTiles;
class ProcessorContext;
class SkinLabel;

class FrmDevice : public QWidget {
    Q_OBJECT
public:
    // slot 0: a tile without a device, which closes itself 50 ms later.
    FrmDevice(DeviceTiles& host, ProcessorContext& context, int slot, QWidget* parent = nullptr);

    int Slot() const { return slot_; }

    void RefreshDevLockWin(int slot);
    void RefreshLanguage(int slot);
    // What the tile refresh of the device table writes.
    void ShowAddress(const QString& text);
    void ShowName(const QString& text);
    // Online text and colour; written only when they differ.
    void ShowConnectState(bool active);
    void ShowMuteIcons();
    // Edit picture and name colour from the device's editor-open flag.
    void ShowEditorState();
    void SetNameColour(uint32_t bgr);
    void SetPresenceShape(bool lit);
    // The usage-lock lines' texts (the device-lock timer writes them).
    void SetLockLines(const QString& powerCycles, const QString& time);

    // The user's actions, as the controls raise them.
    void ImageAboutClick();
    void ImgMuteClick(int channel);
    void OpenTileEditor();
    void ImgWinBtnClick();
    void LabelConnectClick();
    void LabelNameMouseDown(QPointF position);
    void LabelNameMouseMove(QPointF position);
    void LabelNameMouseUp();

    SkinLabel* LabelName() const { return labelName_; }
    SkinLabel* LabelIP() const { return labelIp_; }
    SkinLabel* LabelConnect() const { return labelConnect_; }
    SkinLabel* ImageDevice() const { return imageDevice_; }
    SkinLabel* ImageEditDev() const { return imageEditDev_; }
    SkinLabel* ImageAbout() const { return imageAbout_; }
    SkinLabel* ImgWinBtn() const { return imgWinBtn_; }
    SkinLabel* ImgMute(int channel) const { return imgMute_.at(static_cast<size_t>(channel)); }
    QWidget* Frame1() const { return frame1_; }
    SkinLabel* Label1(int i) const { return label1_.at(static_cast<size_t>(i)); }
    QWidget* ShapeDevPresence() const { return shapeDevPresence_; }
    bool Dragging() const { return dragging_; }
    // Height in twips the tile has now.
    int HeightTwips() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Load();
    void ArrangeMuteButtons();
    void SetHeightTwips(int twips);
    // The window the tile stands in (its frame in the MDI area, or itself).
    QWidget* Placed() const;
    int FindTileDevice() const;

    DeviceTiles& host_;
    ProcessorContext& context_;
    int slot_;
    SkinLabel* imageDevice_ = nullptr;
    SkinLabel* labelName_ = nullptr;
    SkinLabel* labelIp_ = nullptr;
    SkinLabel* labelConnect_ = nullptr;
    SkinLabel* imageEditDev_ = nullptr;
    SkinLabel* imageAbout_ = nullptr;
    SkinLabel* imgWinBtn_ = nullptr;
    std::array<SkinLabel*, 12> imgMute_{};
    QWidget* frame1_ = nullptr;
    std::array<SkinLabel*, 2> label1_{};
    QWidget* shapeDevPresence_ = nullptr;
    QTimer* timer1_ = nullptr;
    bool dragging_ = false;
    int dragStartCell_ = 0;
    QPointF dragGrab_;
    int heightTwips_ = 0;
};

// The picture of a model family (0..4; model codes 32..36 as 0..4).
QPixmap DevicePicture(int modelCode, int widthPixels, int heightPixels);

} // namespace olvo
