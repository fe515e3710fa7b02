/*
 * Lets the user pick one race out of a championship and hands back its id. SetPrueba must run
 * before the dialog is shown, as it fills the list from the database layer and preselects the last
 * row. Each row carries its race id as hidden data, which PruebaSeleccionada reads after the
 * dialog was accepted. The select button follows the list's selection, so the button cannot accept
 * an empty choice.
 */
#include "uFormSelCarrera.h"

#include "Translate.h"
#include "uDatos.h"
#include "uDatosUtil.h"
#include "uPrueba.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace manager {

using platform::Translate;

TFormSelCarrera::TFormSelCarrera(TDatos &datos, QWidget *parent) : QDialog(parent), datos_(datos)
{
    setObjectName(QStringLiteral("FormSelCarrera"));
    setWindowTitle(Translate("Selección de carrera"));
    auto *columna = new QVBoxLayout(this);
    columna->addWidget(new QLabel(Translate("Selecciona la carrera para usar su resultado como ranking"), this));
    lCampeonato = new QLabel(this);
    lCampeonato->setObjectName(QStringLiteral("lCampeonato"));
    QFont negrita = lCampeonato->font();
    negrita.setBold(true);
    lCampeonato->setFont(negrita);
    columna->addWidget(lCampeonato);
    lvCarreras = new QTreeWidget(this);
    lvCarreras->setObjectName(QStringLiteral("lvCarreras"));
    lvCarreras->setRootIsDecorated(false);
    lvCarreras->setHeaderLabels({Translate("Fecha"), Translate("Carrera")});
    lvCarreras->setColumnWidth(0, 100);
    columna->addWidget(lvCarreras, 1);
    auto *botones = new QHBoxLayout;
    botones->addStretch(1);
    BtnSeleccionar = new QPushButton(Translate("&Seleccionar"), this);
    BtnSeleccionar->setObjectName(QStringLiteral("BtnSeleccionar"));
    BtnSeleccionar->setDefault(true);
    BtnCancelar = new QPushButton(Translate("&Cancelar"), this);
    BtnCancelar->setObjectName(QStringLiteral("BtnCancelar"));
    botones->addWidget(BtnSeleccionar);
    botones->addWidget(BtnCancelar);
    columna->addLayout(botones);
    resize(420, 320);

    BtnSeleccionar->setEnabled(false);
    connect(lvCarreras, &QTreeWidget::itemSelectionChanged, this,
            [this] { BtnSeleccionar->setEnabled(!lvCarreras->selectedItems().isEmpty()); });
    // A double click accepts only when the selected row yields a positive id, the same value the
    // caller will read afterwards.
    connect(lvCarreras, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (PruebaSeleccionada() > 0)
            accept();
    });
    connect(BtnSeleccionar, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormSelCarrera::SetPrueba(const TPrueba &prueba)
{
    lCampeonato->setText(prueba.TituloCampeonato);
    lvCarreras->clear();
    if (prueba.campeonato_id > 0)
        for (const TPruebaLista &p : datos_.ListaPruebasCampeonato(prueba.campeonato_id, prueba.prueba_id)) {
            auto *item = new QTreeWidgetItem(lvCarreras, {TextoFecha(p.dia), p.nombre});
            // The id travels in the user role of column 0, where PruebaSeleccionada looks for it.
            item->setData(0, Qt::UserRole, p.pruebaId);
        }
    // The last row is the one preselected, so which race that is depends on the order
    // ListaPruebasCampeonato returns.
    if (const int n = lvCarreras->topLevelItemCount(); n > 0)
        lvCarreras->setCurrentItem(lvCarreras->topLevelItem(n - 1));
    // Set by hand as well, so that the button is right when the championship has no other race.
    BtnSeleccionar->setEnabled(!lvCarreras->selectedItems().isEmpty());
}

int TFormSelCarrera::PruebaSeleccionada() const
{
    const QList<QTreeWidgetItem *> s = lvCarreras->selectedItems();
    return s.isEmpty() ? 0 : s.first()->data(0, Qt::UserRole).toInt();
}

}  // namespace manager
