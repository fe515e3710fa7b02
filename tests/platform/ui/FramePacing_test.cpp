#include "FramePacing.h"

#include "EventLoopWait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

void Asentar()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// Requests before a frame are done once, at the frame; a request after it asks for another; a cancelled one is
// not done.
TEST(SiguienteFrame, RequestsBeforeAFrameAreDoneOnceAtIt)
{
    int hechas = 0;
    platform::SiguienteFrame frame([&hechas] { ++hechas; });
    frame.SetIntervalo(200);
    for (int i = 0; i < 5; ++i) {
        frame.Pedir();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(hechas, 0);
    EXPECT_TRUE(frame.Pendiente());
    ASSERT_TRUE(testsupport::WaitUntil([&hechas] { return hechas > 0; }, 5000));
    EXPECT_EQ(hechas, 1);
    EXPECT_FALSE(frame.Pendiente());
    frame.Pedir();
    frame.Cancelar();
    EXPECT_FALSE(frame.Pendiente());
    frame.Pedir();
    ASSERT_TRUE(testsupport::WaitUntil([&hechas] { return hechas > 1; }, 5000));
    EXPECT_EQ(hechas, 2);
}

// Frames asked for by several owners at different times come in one turn, in the order asked; an owner ended by
// another's action is not called, and one asked for again by its own action waits for the next frame.
TEST(SiguienteFrame, FramesOfSeveralOwnersComeInOneTurn)
{
    std::vector<int> hechas;
    auto segundo = std::make_unique<platform::SiguienteFrame>([&hechas] { hechas.push_back(2); });
    platform::SiguienteFrame *otraVez = nullptr;
    platform::SiguienteFrame primero([&] {
        hechas.push_back(1);
        segundo.reset();
        otraVez->Pedir();
    });
    otraVez = &primero;
    platform::SiguienteFrame tercero([&hechas] { hechas.push_back(3); });
    primero.Pedir();
    segundo->Pedir();
    QElapsedTimer reloj;
    reloj.start();
    while (reloj.elapsed() < platform::SiguienteFrame::IntervaloMs / 2)
        QCoreApplication::processEvents();
    tercero.Pedir();
    ASSERT_TRUE(testsupport::WaitUntil([&hechas] { return !hechas.empty(); }, 5000));
    EXPECT_EQ(hechas, (std::vector<int>{1, 3}));
    EXPECT_TRUE(primero.Pendiente());
    EXPECT_FALSE(tercero.Pendiente());
    ASSERT_TRUE(testsupport::WaitUntil([&hechas] { return hechas.size() > 2; }, 5000));
    EXPECT_EQ(hechas, (std::vector<int>{1, 3, 1}));
}

// What waits for room is done when the widget is shown or opened from nothing, not while it has none, and no more
// once the object it belongs to is gone.
TEST(AlTenerSitio, WhatWaitsIsDoneWhenTheWidgetGetsRoom)
{
    QWidget ventana;
    ventana.resize(400, 400);
    auto *panel = new QWidget(&ventana);
    panel->setGeometry(0, 0, 300, 0);  // a pane closed to nothing
    int hechas = 0;
    auto contexto = std::make_unique<QObject>();
    platform::AlTenerSitio(panel, contexto.get(), [&hechas] { ++hechas; });
    EXPECT_FALSE(platform::ConSitio(panel)) << "not shown";
    ventana.show();
    Asentar();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FALSE(platform::ConSitio(panel)) << "no height";
    EXPECT_EQ(hechas, 0);
    panel->resize(300, 200);
    Asentar();
    EXPECT_TRUE(platform::ConSitio(panel));
    EXPECT_EQ(hechas, 1);
    contexto.reset();
    panel->resize(300, 250);
    Asentar();
    EXPECT_EQ(hechas, 1) << "its object is gone";
}

}  // namespace
