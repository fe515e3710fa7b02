#pragma once

// A design with its editor laid out at 50 pixels a cell, a tool palette that tests set by hand and a clock driven
// by hand; presses and moves name cells by column and row.

#include "TrackDesign.h"
#include "TrackEditor.h"

#include <gtest/gtest.h>

namespace designertest {

class FakeTools : public designer::IToolPalette {
public:
    int SelectedTool() const override { return tool; }
    QColor PathColour() const override { return colour; }
    void ShowPen(const QImage &picture) override { pen = picture; }
    void PressPenTool() override { tool = designer::PenTool; }

    int tool = designer::PenTool;
    QColor colour = Qt::red;
    QImage pen;
};

class EditorFixture : public ::testing::Test {
protected:
    static constexpr int Cell = 50;

    EditorFixture()
    {
        editor.SetTools(&tools);
        // 10 x 10 cells of 50 pixels: (530 - 10 - 20) div 10.
        editor.SetPictureSize(QSize(530, 530));
        editor.RedrawGrid(true);
        editor.Now = [this] { return now; };
    }

    static int X(int column) { return designer::TrackEditor::Origin + (Cell + 1) * column + Cell / 2; }
    static int Y(int row) { return designer::TrackEditor::Origin + (Cell + 1) * row + Cell / 2; }

    void Press(int column, int row, Qt::KeyboardModifiers shift = Qt::NoModifier)
    {
        editor.OnMouseDown(Qt::LeftButton, shift, X(column), Y(row));
    }
    void Move(int column, int row, Qt::KeyboardModifiers shift = Qt::NoModifier)
    {
        editor.OnMouseMove(shift, X(column), Y(row));
    }
    void Release(Qt::KeyboardModifiers shift = Qt::NoModifier)
    {
        editor.OnMouseUp(Qt::LeftButton, shift, 0, 0);
    }
    void Click(int column, int row, Qt::KeyboardModifiers shift = Qt::NoModifier)
    {
        Press(column, row, shift);
        Release(shift);
    }
    QString Code(int column, int row) const { return design.Cell(row, column)->CodigoTexto(); }
    // The grid's row lines as the design file writes them.
    QStringList Rows() { return design.SaveToList().mid(4, design.Rows()); }

    designer::TrackDesign design;
    designer::TrackEditor editor{design};
    FakeTools tools;
    qint64 now = 1000000;
};

}  // namespace designertest
