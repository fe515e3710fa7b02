#include "uOpciones.h"

#include "Translate.h"

namespace timing {

TFrmOpciones::TFrmOpciones(QWidget *parent) : QDialog(parent), titulo_(platform::Translate("Opciones"))
{
    setObjectName(QStringLiteral("FrmOpciones"));
    setWindowTitle(titulo_);
    configuracion_.onFileChanged([this](const QString &f) { MostrarFicheroConfiguracion(f); });
}

void TFrmOpciones::MostrarFicheroConfiguracion(const QString &fichero)
{
    const QString shown = fichero.size() > 40 ? QStringLiteral("...") + fichero.right(40) : fichero;
    setWindowTitle(titulo_ + QStringLiteral(" - ") + shown);
}

}  // namespace timing
