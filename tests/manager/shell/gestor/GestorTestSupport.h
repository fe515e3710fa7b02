#pragma once

// The manager started inside a test from a program folder of the test's own.

#include "DatosTestSupport.h"
#include "KolvarTest.h"
#include "ProgramaGestor.h"

#include <QGuiApplication>

namespace testsupport {

// Options of a manager in `folder` with the shipped settings and resources; its window shows only on a real screen.
inline manager::ProgramaGestor::Opciones OpcionesGestor(const ManagerFolder &folder)
{
    manager::ProgramaGestor::Opciones o;
    o.ventana.carpetaEjecutable = folder.ProgramFolder();
    o.ventana.iniPorDefecto = ResourcesFolder() + QStringLiteral("/kolvar.ini");
    o.ventana.mostrar = QGuiApplication::platformName() != QLatin1String("offscreen");
    o.carpetaRecursos = ResourcesFolder();
    return o;
}

}  // namespace testsupport
