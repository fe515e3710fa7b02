#pragma once

// A design window with the real tool palette, file questions answered from a script, and small helpers that press
// and type as a user does.

#include "KolvarTest.h"

#include "DesignFixtures.h"
#include "TempDir.h"
#include "uTools.h"
#include "uTrack.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QToolButton>

#include <deque>

namespace designertest {

inline void Type(QWidget *widget, const QString &text)
{
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
    }
}

inline void PressOn(QWidget *widget, Qt::MouseButton button = Qt::LeftButton, QPoint at = {5, 5},
                    Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), button, button, modifiers);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), button, Qt::NoButton, modifiers);
    QApplication::sendEvent(widget, &release);
}

// Answers the window's file questions in order and keeps what they asked.
struct FileAnswers {
    std::deque<QString> names;
    QList<designer::FileQuestion> asked;

    std::function<QString(const designer::FileQuestion &)> Answer()
    {
        return [this](const designer::FileQuestion &q) {
            asked << q;
            if (names.empty())
                return QString();
            QString name = names.front();
            names.pop_front();
            return name;
        };
    }
};

class WindowFixture : public ::testing::Test {
protected:
    WindowFixture()
    {
        form.AskFileName = files.Answer();
        form.resize(1000, 700);
        form.show();
        QApplication::processEvents();
    }

    // A track of straights and curves round a 4 x 3 loop with its path, drawn as a user does.
    void DrawLoop()
    {
        designer::TrackEditor &e = form.Editor();
        const auto at = [&](int column, int row) {
            const QRect r = e.CellRect(row, column);
            return r.center();
        };
        const QList<QPoint> loop{{1, 1}, {2, 1}, {3, 1}, {4, 1}, {4, 2}, {4, 3}, {3, 3}, {2, 3}, {1, 3}, {1, 2}};
        form.ImgTrackMouseDown(Qt::LeftButton, Qt::NoModifier, at(1, 1).x(), at(1, 1).y());
        for (const QPoint &c : loop.mid(1))
            form.ImgTrackMouseMove(Qt::NoModifier, at(c.x(), c.y()).x(), at(c.x(), c.y()).y());
        form.ImgTrackMouseUp(Qt::LeftButton, Qt::NoModifier, 0, 0);
        tools.bPath->setChecked(true);
        form.ImgTrackMouseDown(Qt::LeftButton, Qt::NoModifier, at(1, 1).x(), at(1, 1).y());
        for (const QPoint &c : loop.mid(1) + QList<QPoint>{{1, 1}})
            form.ImgTrackMouseMove(Qt::NoModifier, at(c.x(), c.y()).x(), at(c.x(), c.y()).y());
        form.ImgTrackMouseUp(Qt::LeftButton, Qt::NoModifier, 0, 0);
        tools.bPaint->setChecked(true);
    }

    testsupport::TempDir dir;
    designer::TFrmTool tools;
    designer::TFrmTrack form{&tools};
    FileAnswers files;
};

}  // namespace designertest
