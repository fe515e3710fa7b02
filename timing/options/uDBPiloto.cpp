/*
 * Builds the window around its database object and publishes the window in the global FrmPilotos
 * until it is destroyed.
 */
#include "uDBPiloto.h"

namespace timing {

TFrmPilotos::TFrmPilotos(TimingDatabaseSetup setup, const QString &ficheroIni, QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FrmPilotos"));
    setWindowTitle(QStringLiteral("Pilotos"));
    if (!ficheroIni.isEmpty()) {
        ini_ = std::make_unique<platform::IniFile>(ficheroIni);
        // ini_ is declared before db_, so it outlives the database object built from this setup.
        setup.settings = ini_.get();
    }
    db_ = std::make_unique<TimingDatabase>(std::move(setup));
    FrmPilotos = this;
}

TFrmPilotos::~TFrmPilotos()
{
    if (FrmPilotos == this)
        FrmPilotos = nullptr;
}

bool TFrmPilotos::AbrirBaseDatos() { return db_->AbrirBaseDatos(false); }

}  // namespace timing
