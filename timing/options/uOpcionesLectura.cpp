// The speech page's "Opciones" and "Language" tabs: how announcements name a driver, when and what the race
// reads aloud, and the words of the speech language.

#include "PaginaAjustes.h"
#include "Translate.h"
#include "WidgetTranslation.h"
#include "uOpciones.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>

#include <functional>
#include <utility>

namespace timing {

namespace {

// Object name and untranslated title of one radio button. Its value is not here: it is the
// button's position in the list given to GrupoRadiosLectura.
struct RadioLectura {
    const char *nombre, *titulo;
};

// A titled row of radio buttons whose index is the setting.
void GrupoRadiosLectura(TPaginaAjustes *p, const char *nombre, const char *titulo,
                        std::initializer_list<RadioLectura> radios, std::function<int()> leer,
                        std::function<void(int)> escribir)
{
    auto *grupo = new QGroupBox(p);
    grupo->setObjectName(QString::fromLatin1(nombre));
    platform::Traducible(grupo, titulo);
    auto *h = new QHBoxLayout(grupo);
    auto *botones = new QButtonGroup(grupo);
    int id = 0;
    for (const RadioLectura &r : radios) {
        auto *b = new QRadioButton(grupo);
        b->setObjectName(QString::fromLatin1(r.nombre));
        platform::Traducible(b, r.titulo);
        // Ids count from 0 in list order and are the numbers stored in the settings. For the
        // driver names, "Nombre" is 0, "Número" 1 and "Dorsal" 2, so reordering a list would
        // change the meaning of values already saved.
        botones->addButton(b, id++);
        h->addWidget(b);
    }
    h->addStretch(1);
    // The signal is sent for clicks only, not for setChecked, so showing a value below does not
    // write it back. With the group box as context, the connection ends when the box is deleted.
    QObject::connect(botones, &QButtonGroup::idClicked, grupo, std::move(escribir));
    p->fila({}, grupo, [botones, leer = std::move(leer)] {
        const int i = leer();
        // A stored number without a button, such as 7 in a group of three, shows the first option.
        // The setting itself keeps its number until the user clicks.
        if (QAbstractButton *b = botones->button(i))
            b->setChecked(true);
        else if (QAbstractButton *primero = botones->button(0))
            primero->setChecked(true);
    });
}

// Gives the control its object name and returns it with its own type, so that creating, naming and
// a further call fit in one expression.
template <typename W>
W *Nombrado(W *w, const char *nombre)
{
    w->setObjectName(QString::fromLatin1(nombre));
    return w;
}

// The twelve words of a speech language, as the page lays them out: singular beside plural, then the others.
struct PalabraVocabulario {
    const char *campo, *titulo;
    PalabraVoz palabra;
};
using platform::N_;
// The order is the layout: CrearPaginaVocabulario puts two entries on each row, so a singular must
// stand at an even position with its plural right after it. A single word inserted before them
// would split the pairs that follow.
const PalabraVocabulario PalabrasVocabulario[] = {
    {"ETTSSegundo", N_("Segundo"), PalabraVoz::segundo},  {"ETTSSegundos", N_("Segundos"), PalabraVoz::segundos},
    {"ETTSMinuto", N_("Minuto"), PalabraVoz::minuto},     {"ETTSMinutos", N_("Minutos"), PalabraVoz::minutos},
    {"ETTSHora", N_("Hora"), PalabraVoz::hora},           {"ETTSHoras", N_("Horas"), PalabraVoz::horas},
    {"ETTSVuelta", N_("Vuelta"), PalabraVoz::vuelta},     {"ETTSVueltas", N_("Vueltas"), PalabraVoz::vueltas},
    {"ETTSMejorTiempo", N_("Mejor tiempo"), PalabraVoz::MejorTiempo}, {"ETTSEn", N_("En"), PalabraVoz::en},
    {"ETTSPosition", N_("Puesto"), PalabraVoz::posicion}, {"ETTSCoche", N_("Coche"), PalabraVoz::coche},
};

}  // namespace

void TFrmOpciones::CrearPaginaOpcionesLectura(TPaginaAjustes *p)
{
    // The radio groups' lambdas keep references to these settings, so the object behind edicion_
    // has to live as long as the page does.
    TAjustesVoz &v = edicion_->Voz;
    TTextosLocucion &t = v.Textos;

    GrupoRadiosLectura(p, "GrpLeerPilotosPor", "Llamar a pilotos por",
                       {{"rbLeeNombre", N_("Nombre")}, {"rbLeeNumero", N_("Número")}, {"rbLeeDorsal", N_("Dorsal")}},
                       [&v] { return v.LlamarPilotosPor; }, [&v](int i) { v.LlamarPilotosPor = i; });

    Nombrado(p->texto(t.TTSVueltaInicio, "Iniciar lectura en la vuelta número ...................."),
             "EVueltaInicioTTS");
    Nombrado(p->lista(t.TTSDecimalesLectura, "Número de decimales en lecutra de tiempos", EntradasDecimalesLectura),
             "CBDecimalesLectura");
    Nombrado(p->texto(t.TTSTiempoMaximoLectura, "Omitir tiempos de vuelta superiores a ............"),
             "ETiempoMaximoLectura");

    Nombrado(p->casilla(t.TTSLeerClasificacionCambioLider, "Posiciones a leer si cambia l&ider ................."),
             "ChkLeerClasifCambioLider");
    Nombrado(p->texto(t.TTSNumeroPuestosCambioLider, {}), "ELeerNumPosiciones")->setMaximumWidth(60);
    // Works on the rows added last, so it must follow directly after the pair it joins. The number
    // field has no title of its own because the text of the box beside it serves as one; a row
    // added in between would be joined instead.
    p->juntarUltimas(2);

    Nombrado(p->casilla(t.TTSLeerClasificacionFinal, "&Leer clasificación al finalizar la carrera"),
             "ChkLeerClasificacionFinal");
    Nombrado(p->casilla(t.TTSLeerTiemposEntreno, "Leer &tiempos al finalizar entrenamiento"), "ChkLeerTiemposEntreno");
    Nombrado(p->casilla(t.TTSRecordTQ, "&Leer records vuelta rápida de prueba (3 primeros)"), "ChkTTSRecordTQ");

    Nombrado(p->casilla(t.LeerEstimacionPorValor, "&Leer estimación al cambiar &valor"), "ChkLeerEstimacionPorValor");
    Nombrado(p->casilla(t.LeerEstimacionPorVueltas, "Leer &estimación cada ........................."),
             "ChkLeerEstimacionPorVueltas");
    // The empty title and the unit after the number let the joined row read as one sentence: the
    // box's text, the number, then "vueltas".
    Nombrado(p->numero(t.EstimacionParaVueltas, {}, "vueltas"), "EVueltasparaEstimacion");
    p->juntarUltimas(2);
    Nombrado(p->casilla(t.OmitirMinutosEstimacion, "Omitir minutos en lectura de estimaciones"),
             "ChkOmitirMinutosEstimacion");

    // The values follow the list: position 0, interval 1, gap 2 and laps 3.
    GrupoRadiosLectura(p, "GrpTipoLecturaClasificacion", "Estilo de lectura de clasificación durante la carrera",
                       {{"rbLecturaPosicion", N_("Posición")},
                        {"rbLecturaIntervalo", N_("Intervalo")},
                        {"rbLecturaGap", N_("Gap")},
                        {"rbLecturaVueltas", N_("Vueltas")}},
                       [&t] { return t.TipoLecturaClasificacion.valor; },
                       [&t](int i) { t.TipoLecturaClasificacion = i; });

    Nombrado(p->casilla(t.LeerClasificacionPorMinutos, "Leer clasificacion cada"), "ChkMinutosLeerClasificacion");
    Nombrado(p->numero(t.MinutosLeerClasificacion, {}, "min."), "EMinutosLeerClasificacion");
    p->juntarUltimas(2);

    Nombrado(p->casilla(t.LeerTodasVueltasEntreno, "Leer todas las vueltas de entrenamiento libre"),
             "ChkLeerTodasVueltasEntreno");
    Nombrado(p->casilla(t.LeerNombreEnTodas, "Nombre"), "chkLeerNombreEnTodas");
    p->juntarUltimas(2);
}

// Finds the words of the language named in the edited settings, ignoring case; with two equal
// names the first one counts. Null means that the list has no such name. The pointer leads into
// vocabulario_ and would not survive a change of that list, so callers ask again each time and do
// not keep it.
TTTSlanguage *TFrmOpciones::VocabularioElegido()
{
    const QString &nombre = edicion_->Voz.Textos.Idioma.valor;
    for (TTTSlanguage &idioma : vocabulario_)
        if (idioma.Nombre.compare(nombre, Qt::CaseInsensitive) == 0)
            return &idioma;
    return nullptr;
}

void TFrmOpciones::CrearPaginaVocabulario(TPaginaAjustes *p)
{
    TTextosLocucion &t = edicion_->Voz.Textos;

    // The first entry (the built-in words) shows for a name the list does not have, which stays stored until
    // another entry is chosen.
    auto *idiomas = new QComboBox(p);
    idiomas->setObjectName(QStringLiteral("ComboTTSLanguage"));

    auto *rejilla = new QWidget(p);
    auto *g = new QGridLayout(rejilla);
    g->setContentsMargins(0, 0, 0, 0);
    // Keeps each field with its word so that the lambda that refills the grid can go through them.
    // That lambda takes a copy, since this vector is gone when the method returns.
    std::vector<std::pair<QLineEdit *, PalabraVoz>> campos;
    int i = 0;
    for (const PalabraVocabulario &w : PalabrasVocabulario) {
        auto *etiqueta = new QLabel(rejilla);
        platform::Traducible(etiqueta, w.titulo);
        auto *campo = new QLineEdit(rejilla);
        campo->setObjectName(QString::fromLatin1(w.campo));
        etiqueta->setBuddy(campo);
        // Label and field take two columns for each entry. "Minutos", entry 3, goes to row 3 / 2 =
        // 1, with its label in column 2 and its field in column 3, beside "Minuto" in columns 0
        // and 1.
        g->addWidget(etiqueta, i / 2, (i % 2) * 2);
        g->addWidget(campo, i / 2, (i % 2) * 2 + 1);
        // Each edit goes into the chosen language's word at once.
        connect(campo, &QLineEdit::textEdited, this, [this, palabra = w.palabra](const QString &texto) {
            // The language is looked up at each keystroke, so the edit reaches the one chosen now
            // and not the one chosen when the page was built. The words change in vocabulario_,
            // not in edicion_. The textEdited signal comes from typing only, so refilling the
            // fields does not write words back.
            if (TTTSlanguage *idioma = VocabularioElegido())
                idioma->PonerPalabra(palabra, texto);
        });
        campos.emplace_back(campo, w.palabra);
        ++i;
    }
    // Columns 1 and 3 hold the fields, so they share the spare width and the labels keep their
    // size.
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);

    // The fields show the chosen language's words and are usable only while it has some.
    auto mostrarPalabras = [this, campos] {
        const TTTSlanguage *idioma = VocabularioElegido();
        for (const auto &[campo, palabra] : campos) {
            const QSignalBlocker b(campo);
            // With no matching language the fields are emptied as well as disabled, so words of
            // the previous language do not stay on view.
            campo->setText(idioma ? idioma->Palabra(palabra) : QString());
            campo->setEnabled(idioma != nullptr);
        }
    };
    // The activated signal comes only from the user, so refilling the list does not change the
    // setting. The name has to be stored before the words are shown, because VocabularioElegido
    // reads it from the settings.
    connect(idiomas, &QComboBox::activated, this, [idiomas, &t, mostrarPalabras](int indice) {
        if (indice >= 0)
            t.Idioma = idiomas->itemText(indice);
        mostrarPalabras();
    });
    p->fila("Idioma de la voz", idiomas, [this, idiomas, &t] {
        const QSignalBlocker b(idiomas);
        // The list is built again at each load, so it follows the languages the model has at that
        // time.
        idiomas->clear();
        idiomas->addItems(modelo_.IdiomasVoz().LlenarLista());
        // This match ignores case, like the search in VocabularioElegido, so list and fields agree
        // on a name such as "english" against "English".
        const int indice = idiomas->findText(t.Idioma.valor, Qt::MatchFixedString);
        // The fallback changes only what the combo shows.
        idiomas->setCurrentIndex(indice < 0 ? 0 : indice);
    });
    // This loader goes by the stored name and not by the combo. For a name that vocabulario_
    // lacks, the combo shows its first entry while the fields stay empty and disabled.
    p->fila({}, rejilla, mostrarPalabras);
}

}  // namespace timing
