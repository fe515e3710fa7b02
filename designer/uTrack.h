#pragma once

#include "RacePreview.h"
#include "TrackDesign.h"
#include "TrackEditor.h"

#include <QImage>
#include <QScrollArea>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPrinter;
class QPushButton;
class QTabWidget;

namespace designer {

class TFrmTrack;

// A file name asked of the user; the answer is empty when the question was cancelled.
struct FileQuestion {
    bool save = true;
    QString filter;         // Qt's form: "Rcp Files (*.rcp);;All files (*)"
    QString defaultSuffix;  // "rcp"
    QString proposed;
};

// A palette or piece picture that reports presses; its tag is its palette position or piece picture index.
class TilePicture : public QWidget {
    Q_OBJECT
public:
    TilePicture(const QString &name, int tag, int side, QWidget *parent);
    QImage image;
    int tag = 0;

signals:
    void pressed(Qt::MouseButton button, const QPoint &globalPosition);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};

// The track picture: the grid drawn by the editor, the path layer, the cursor markers and the race preview's cars.
class TrackPicture : public QWidget {
    Q_OBJECT
public:
    explicit TrackPicture(TFrmTrack &form);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    void KeyCursor(Qt::KeyboardModifiers modifiers);
    TFrmTrack &form_;
};

// The panel around the track picture: a resize lays the grid out again for the new size.
class TrackPanel : public QScrollArea {
    Q_OBJECT
public:
    explicit TrackPanel(TFrmTrack &form);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    TFrmTrack &form_;
};

// One design window of the designer: the size strip, the palette and stock pieces, and the track picture. Its
// drawing is the editor's and its data the design's; the window shows them and turns the user's presses, menus
// and fields into their calls.
class TFrmTrack : public QWidget {
    Q_OBJECT
public:
    explicit TFrmTrack(IToolPalette *tools, QWidget *parent = nullptr);
    ~TFrmTrack() override;

    TrackDesign &Design() { return *design_; }
    TrackEditor &Editor() { return *editor_; }
    RacePreview &Preview() { return *preview_; }
    IToolPalette *Tools() const { return tools_; }

    // ---- files ----
    QStringList SaveToList();
    // Saves under the name, or asks for one when it is empty; false when the question was cancelled.
    bool SaveToFile(const QString &fileName);
    // Throws the reader's errors; a file that ends inside the grid shows the reader's warning.
    void LoadFromFile(const QString &fileName);
    void LoadFromList(const QStringList &lines);
    void ExportSimulator(bool withGridLines);
    const QString &FileName() const { return design_->FileName(); }
    void SetCaption(const QString &caption);
    const QString &Caption() const { return caption_; }
    bool Modified() const { return design_->Modified(); }
    void SetModified(bool on);

    // ---- pictures, printing and race preview ----
    void RenderToBitmap(QImage &bitmap, bool showPath, bool fit, int gap) const;
    void CopyImage(bool gridLines);
    void CopyPrintable();
    void ExportPicture(bool gridLines, const QString &fileName, bool asBitmap, bool showPath);
    // Prints the design on one page; `dialog` is the print dialog (false: cancelled).
    void Print(QPrinter &printer, const std::function<bool(QPrinter &)> &dialog);
    void RaceSimulation();

    // ---- commands of the main window ----
    void Undo();
    int UndoCount() const { return design_->UndoCount(); }
    void ClearAllMarks();
    void FlipVertical();
    void FlipHorizontal();
    void Rotate90();
    void AddWideLStock();
    void AddDiagonalStock();
    void AddLargeCurveStock();
    void AddWideOvalStock();
    void AddLargeRadiusOvalStock();
    void ClearStock();
    // False when the picture dialog was cancelled.
    bool LoadBackground();
    bool BackgroundVisible() const { return editor_->BackgroundVisible(); }
    void SetBackgroundVisible(bool on);
    bool PathVisible() const { return editor_->PathVisible(); }
    void SetPathVisible(bool on);
    void TileImageClick();

    // ---- the window's own controls ----
    void BtnApplySizeClick();
    void RedrawGrid(bool full);
    void ImgTrackMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void ImgTrackMouseMove(Qt::KeyboardModifiers shift, int x, int y);
    void ImgTrackMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void ImgTrackContextMenu(const QPoint &globalPosition);
    void OnSetTilePen(int position, Qt::MouseButton button, const QPoint &globalPosition);
    void OnSetPieceTile(int piece, int picture);
    void GroupPieceClick(int piece);
    void MarkPieceClick(int piece);
    void ResetPieceClick(int piece);
    void EStraightChange(int position);
    void cbUnitsChange();
    void PanelResized(QSize size);
    QString CursorText() const;

    std::function<QString(const FileQuestion &)> AskFileName;

    QLineEdit *EWide = nullptr;
    QLineEdit *ELong = nullptr;
    QPushButton *BtnApplySize = nullptr;
    QComboBox *cbUnits = nullptr;
    QLabel *labelCursor = nullptr;
    QLabel *labelTrackLength = nullptr;
    QTabWidget *PageControl = nullptr;
    TrackPanel *TrackPanelArea = nullptr;
    TrackPicture *ImgTrack = nullptr;
    QMenu *PopupImages = nullptr;
    QMenu *PopupPen = nullptr;
    std::array<TilePicture *, TrackDesign::PaletteSize> PalettePictures{};
    std::array<QLabel *, TrackDesign::PaletteSize> CounterLabels{};
    std::array<QLineEdit *, TrackDesign::PaletteSize> StockFields{};
    // Pictures of the four piece tabs, in the order they show the piece's cells.
    std::array<std::vector<TilePicture *>, 4> PiecePictures;
    std::array<QCheckBox *, 3> GroupBoxes{};  // chkGroupDiagonal, bGroupLargeCurve, bGroupLargeOval
    std::array<QCheckBox *, 3> MarkBoxes{};   // chkMarkDiagonal, chkMarkLargeCurve, chkMarkLargeOval
    std::array<QPushButton *, 4> ResetButtons{};  // DiagonalReset, LargeCurveReset, BtnLargeOvalReset, BitBtn1

signals:
    // Something that the main window's command states read has changed.
    void Changed();

protected:
    void closeEvent(QCloseEvent *event) override;  // the close query

private:
    // Shows the state again when a command ends, also by an error.
    struct RefreshGuard {
        TFrmTrack &form;
        ~RefreshGuard() { form.Refresh(); }
    };
    void BuildStrip();
    void BuildPalette();
    QWidget *BuildSpareParts();
    QWidget *BuildPieceTab(int piece, const QStringList &names, int columns, int side);
    void BuildMenus();
    // Runs a handler of the window's own controls: an error is shown, never thrown into the event loop.
    void Act(const std::function<void()> &action);
    // Labels, fields, counters, caption and picture after a change.
    void Refresh();
    void ShowSizeFields();
    void ShowStockFields();
    void UpdateCounter(int position);
    void ShowTrackLength(double total);
    QString SizeText(int tiles) const;
    // The cell of the piece that picture `index` of its tab shows.
    QPoint PieceCell(int piece, int index) const;
    QString Ask(const FileQuestion &question);

    IToolPalette *tools_;
    std::unique_ptr<TrackDesign> design_;
    std::unique_ptr<TrackEditor> editor_;
    std::unique_ptr<RacePreview> preview_;
    QString caption_;
    bool shownModified_ = false;
    int menuPalettePosition_ = 0;
};

}  // namespace designer
