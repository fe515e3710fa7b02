/*
 * Creates the Qt application, passes the arguments without the program name to ProgramaKolvar and
 * returns its result as the exit code.
 */
#include "ProgramaKolvar.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kolvar"));
    QApplication::setOrganizationName(QStringLiteral("Kolvar"));
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    timing::ProgramaKolvar programa(arguments, {});
    return programa.Ejecutar();
}
