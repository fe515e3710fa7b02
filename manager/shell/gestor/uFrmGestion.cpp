// The manager's main window: start-up state, menus, languages, recent races, caption, race windows and the
// handlers of the pipe's notifications.

#include "uFrmGestion.h"

#include "WidgetTranslation.h"

#include "IniFile.h"
#include "Paths.h"
#include "Prompt.h"
#include "SqlQuery.h"
#include "Translate.h"
#include "WidgetTranslation.h"
#include "uCampeonato.h"
#include "uClases.h"
#include "uEnvioWeb.h"
#include "ResultadosPrueba.h"
#include "uFrmPrueba.h"
#include "uIdiomas.h"
#include "uLogGestor.h"
#include "ManagerGlobal.h"
#include "uLogFile.h"
#include "uPrueba.h"
#include "uSAPI5.h"
#include "uServiciosCampeonatoGestor.h"
#include "uImpresionGestor.h"
#include "uServiciosPruebaGestor.h"
#include "uSplashScreen.h"
#include "WindowPlacement.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QUrl>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScopeGuard>
#include <QTranslator>

#include <algorithm>

namespace manager {

namespace {

using platform::Translate;

// Section of the settings file that the reads and writes below share; only the slot mode tick is
// stored elsewhere, under SLOT.
const QString kConfiguracion = QStringLiteral("CONFIGURACION");

// Menu items whose windows the assembled program hands in (the diploma designer and run): disabled until it does.
const QStringList kMenusPendientes = {QStringLiteral("d1"), QStringLiteral("Diplomas1")};

// The toolkit's join of a maximised child's caption to the main window's title, "%1 - [%2]", without the
// brackets, in every language; "- [%1]" is how it finds a join already made.
class UnionTitulosMdi : public QTranslator {
public:
    // The source text must match Qt's own character for character, since it is the lookup key.
    // UnionTitulosPrimero uses the same constant to ask which translator answers first.
    static constexpr char kUnion[] = "%1 - [%2]";
    QString translate(const char *contexto, const char *texto, const char *, int) const override
    {
        // A null string means "no translation here", so Qt goes on to the next installed
        // translator. Texts of other classes therefore keep the translation of the language's own
        // catalogue.
        if (qstrcmp(contexto, "QMdiSubWindow") != 0)
            return {};
        if (qstrcmp(texto, kUnion) == 0)
            return QStringLiteral("%1 - %2");
        if (qstrcmp(texto, "- [%1]") == 0)
            return QStringLiteral("- %1");
        return {};
    }
    // The base class calls a translator without a loaded catalogue empty, and Qt sends no language
    // change on installing an empty one. This one works from code alone, so it must say that it
    // has content.
    bool isEmpty() const override { return false; }
};

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// What the race windows do with the pipe's notifications.

void TAccionesVentanas::InscripcionDetectada(TFrmPrueba &ventana, int inscripcionId, const QString &codigo,
                                             const QString &alias)
{
    // The notifications reach a race window through this object and not directly, so
    // AsignarAcciones can put another one in its place. The default only forwards to the window's
    // method of the same name.
    ventana.InscripcionDetectada(inscripcionId, codigo, alias);
}

void TAccionesVentanas::EstadoDeteccion(TFrmPrueba &ventana, bool fin) { ventana.EstadoDeteccion(fin); }
void TAccionesVentanas::BloquearDeteccion(TFrmPrueba &ventana, bool bloquear) { ventana.BloquearDeteccion(bloquear); }
void TAccionesVentanas::FinDeteccion(TFrmPrueba &ventana) { ventana.FinDeteccion(); }

void TAccionesVentanas::IniciarSiguienteSerie(TFrmPrueba &ventana, int tipoCarrera, int grupo, int numeroCarrera)
{
    ventana.IniciarSiguienteSerie(tipoCarrera, grupo, numeroCarrera);
}

// ---------------------------------------------------------------------------------------------------------------
// Creation

TFrmGestion::TFrmGestion(const QStringList &arguments, Opciones opciones)
    : opciones_(std::move(opciones)), acciones_(std::make_unique<TAccionesVentanas>())
{
    setObjectName(QStringLiteral("FrmGestion"));
    // The global pointer is set before the rest of the set-up, so code called from this
    // constructor can already reach the window, though most members are still empty then. The
    // destructor clears it.
    FrmGestion = this;
    const QString ejecutable =
        opciones_.carpetaEjecutable.isEmpty() ? platform::ProgramFolder() : opciones_.carpetaEjecutable;
    // The order matters from here on: the data folder is needed to read the command line, that
    // gives the settings file, and the log and the configuration are both read from that file.
    CarpetaPrograma = CalcularCarpetaDatos(ejecutable);
    linea_ = LeerLineaComandos(arguments, CarpetaPrograma);
    FicheroIni = linea_.ficheroIni;
    ModoDebug = linea_.modoDebug;
    IniEnLinea = linea_.iniEnLinea;
    // Runs before the first read of the settings file. The default comes from the options or, when
    // they name none, from resources/kolvar.ini beside the executable, which need not be the
    // folder in CarpetaPrograma.
    PrepararFicheroIni(FicheroIni, opciones_.iniPorDefecto.isEmpty()
                                       ? platform::WithTrailingSeparator(ejecutable) + QStringLiteral("resources/kolvar.ini")
                                       : opciones_.iniPorDefecto);
    // The log comes before the configuration. No data module is assigned yet, so
    // CarpetaDatosActual takes the data folder from the settings file.
    CrearLogGestor();
    LeerConfiguracion();

    idiomas_ = std::make_unique<timing::TListaIdiomas>();
    // The results-service client is created here by its own work.
    EsGestor = true;

    QFont fuente(QStringLiteral("Verdana"));
    fuente.setPointSize(8);
    setFont(fuente);
    mdi_ = new QMdiArea(this);
    mdi_->setObjectName(QStringLiteral("MdiArea"));
    // Goes in before any child window exists, so the first maximised race already gets its title
    // joined without brackets.
    UnionTitulosPrimero();
    mdi_->setBackground(palette().brush(QPalette::Dark));
    // Children larger than their share of a tiled workspace are scrolled to: without scroll bars the workspace grew
    // the main window past its screen to give each its minimum size.
    mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(mdi_);
    // The menus need mdi_, which their handlers use, and must exist before the ActualizarMenus
    // call below, which returns at once while listados1_ is null.
    CrearMenus();
    connect(mdi_, &QMdiArea::subWindowActivated, this, [this] { ActualizarMenus(); });
    // A race closed or reopened in its window changes no active window: the states follow when the loop goes idle.
    if (auto *bucle = QAbstractEventDispatcher::instance(thread()))
        connect(bucle, &QAbstractEventDispatcher::aboutToBlock, this, &TFrmGestion::ActualizarMenus);
    ActualizarMenus();
    // The close handler does not run when the desktop session ends: the settings are saved here too.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::commitDataRequest, this, [this] { GrabarConfiguracion(); });

    // No data folder is known yet, so the title ends after its second dash until ActualizarTitulo
    // is called with one.
    ActualizarTitulo(QString());
    if (opciones_.mostrar)
        showMaximized();

    // Created after the menus and the workspace, because the pipe's notifications end in handlers
    // of this window that walk the open race windows.
    conexion_ = std::make_unique<TConexionKolvar>(*this, linea_.sinReintentoPipe, this, opciones_.nombrePipe,
                                                  opciones_.nombreMutex);
    serviciosPrueba_ = std::make_unique<TServiciosPruebaGestor>(*this);
    envioWeb_ = std::make_unique<TEnvioWebCampeonato>();
    serviciosCampeonato_ = std::make_unique<TServiciosCampeonatoGestor>(*this);
    serviciosEvento_ = std::make_unique<TServiciosEventoGestor>(*this);
    // Both actions that leave the program, opening a folder and restarting, are held as callables,
    // so they can be replaced without touching the code that calls them.
    AbrirEnSistema = [](const QString &carpeta) { QDesktopServices::openUrl(QUrl::fromLocalFile(carpeta)); };
    Reiniciar = [] { ReiniciarAplicacion(); };
    // Comes last, so that whatever it sets in motion finds the services, the menus and the two
    // callables above in place.
    CheckPipe();
}

void TFrmGestion::AsignarDatos(TDatos *datos)
{
    // The data module arrives after construction and belongs to the caller. Methods that need it
    // test datos_ first; passing null detaches it and leaves carpetaGrabada_ and the importer as
    // they were.
    datos_ = datos;
    if (!datos_)
        return;
    // The folder in use now is the baseline: GrabarConfiguracion writes CarpetaDatos only when the
    // folder differs from it. cleanPath makes both sides comparable, so "C:/Datos/" and "C:/Datos"
    // count as the same.
    carpetaGrabada_ = QDir::cleanPath(datos_->Carpeta());
    // One importer serves every data module assigned in turn. The module gets a plain pointer to
    // it, which the destructor takes back before the importer goes.
    if (!importador_)
        importador_ = std::make_unique<TImportadorGestor>(*this);
    datos_->FijarImportadorPilotos(importador_.get());
}

TFrmGestion::~TFrmGestion()
{
    // The application does not own its translators, so this one is taken out while the window
    // still holds it.
    if (unionTitulos_)
        QCoreApplication::removeTranslator(unionTitulos_.get());
    // QObject would drop this connection only in its own destructor, when the members that
    // ActualizarMenus reads are already gone. Deleting the windows below could otherwise still
    // lead to a call.
    if (auto *bucle = QAbstractEventDispatcher::instance(thread()))
        disconnect(bucle, nullptr, this, nullptr);
    // The importer is a member and dies with this window, while the data module may live on; it
    // must not keep the pointer.
    if (datos_)
        datos_->FijarImportadorPilotos(nullptr);
    // The race windows go first: they use the services and the pipe.
    if (mdi_)
        for (QMdiSubWindow *w : mdi_->subWindowList())
            delete w;
    conexion_.reset();
    // The temporary files go after the windows and the pipe, which may have been using them until
    // then.
    for (const QString &f : std::as_const(FicherosTemporales))
        QFile::remove(f);
    FicherosTemporales.clear();
    // Cleared only if it still points here: another main window created meanwhile has put itself
    // in its place.
    if (FrmGestion == this)
        FrmGestion = nullptr;
    // The log file belongs to log_, the global is a plain pointer to it. The sink is emptied
    // first, so that no line is sent to a file about to be destroyed; a log set by somebody else
    // is left alone.
    if (LogGestorFichero == log_.get()) {
        FijarLogGestor({});
        LogGestorFichero = nullptr;
    }
}

timing::TClases &TFrmGestion::Clases() { return timing::Clases; }

QString TFrmGestion::CarpetaEjecutable() const
{
    // The same choice as in the constructor: the folder given in the options wins, the real
    // program folder is the fallback.
    return opciones_.carpetaEjecutable.isEmpty() ? platform::ProgramFolder() : opciones_.carpetaEjecutable;
}

void TFrmGestion::AsignarServiciosPrueba(std::unique_ptr<TServiciosPrueba> servicios)
{
    // Null brings back the default services. The windows hold a plain pointer to the object, so
    // each open one is handed the new pointer; later windows get it in AbrirVentanaPrueba.
    serviciosPrueba_ = servicios ? std::move(servicios) : std::make_unique<TServiciosPruebaGestor>(*this);
    for (TFrmPrueba *p : VentanasPrueba())
        p->FijarServicios(serviciosPrueba_.get());
}

void TFrmGestion::AsignarAcciones(std::unique_ptr<TAccionesVentanas> acciones)
{
    // Null brings back the plain forwarding. No window has to be told, because the handlers go
    // through acciones_ at the moment of each notification.
    acciones_ = acciones ? std::move(acciones) : std::make_unique<TAccionesVentanas>();
}

QString TFrmGestion::CarpetaDatosActual() const
{
    // An assigned data module knows its folder best, since the database may have been changed
    // after the settings were read.
    if (datos_)
        return datos_->Carpeta();
    const platform::IniFile ini(FicheroIni);
    const QString leida = ini.readString(kConfiguracion, QStringLiteral("CarpetaDatos"));
    // CarpetaPrograma has to end in a separator, as "Datos" is simply appended: "C:/App/" gives
    // "C:/App/Datos". A stored value is resolved against the same folder, so a relative one
    // follows the program when it is moved.
    return leida.isEmpty() ? CarpetaPrograma + QStringLiteral("Datos") : platform::ResolveStoredPath(leida, CarpetaPrograma);
}

void TFrmGestion::CrearLogGestor()
{
    try {
        // The global and the sink are set only once the log exists. If creation throws, both owner
        // and global end up null, the user is told, and the program starts without a log file.
        log_ = CrearLog(FicheroIni, CarpetaPrograma, CarpetaDatosActual());
        LogGestorFichero = log_.get();
        FijarLogGestor([](const QString &linea) { LogDebug(linea); });
    } catch (const std::exception &) {
        log_.reset();
        LogGestorFichero = nullptr;
        platform::ShowError(Translate("Error creating Log File"));
    }
}

void TFrmGestion::LeerConfiguracion()
{
    const platform::IniFile ini(FicheroIni);
    // The language is set before CrearMenus runs, so the captions are made in it from the start. A
    // settings file without the key gives Spanish; CambiarIdioma writes the same key.
    platform::SetLanguage(ini.readString(kConfiguracion, QStringLiteral("Idioma"), QStringLiteral("es")));
    LogoImpresion = ini.readString(kConfiguracion, QStringLiteral("LogoPrint"), QStringLiteral("resources/logoprint.jpg"));
    // Read here and written back by GrabarConfiguracion; a missing key means true, so only active
    // drivers.
    SoloPilotosActivos = ini.readBool(kConfiguracion, QStringLiteral("SoloPilotosActivos"), true);
}

// ---------------------------------------------------------------------------------------------------------------
// Menus

QMenu *TFrmGestion::NuevoMenu(QMenu *padre, const QString &nombre, const char *caption)
{
    // Without a parent the menu goes on the menu bar. The caption is left empty here because
    // Traducible supplies it.
    auto *menu = padre ? padre->addMenu(QString()) : menuBar()->addMenu(QString());
    menu->setObjectName(nombre);
    menu->menuAction()->setObjectName(nombre);
    platform::Traducible(menu->menuAction(), caption);
    // The action that stands for the menu is registered under the menu's name, so Accion finds
    // submenus in the same way as plain items.
    menuAcciones_.insert(nombre, menu->menuAction());
    return menu;
}

QAction *TFrmGestion::NuevaAccion(QMenu *menu, const QString &nombre, const char *caption)
{
    auto *accion = menu->addAction(QString());
    accion->setObjectName(nombre);
    platform::Traducible(accion, caption);
    // Items on the pending list start disabled; whoever supplies their window has to connect and
    // enable them.
    if (kMenusPendientes.contains(nombre))
        accion->setEnabled(false);
    // The name is the key for every later lookup and must be unique: a second insert under the
    // same name would replace the first, and Accion would no longer find the earlier item.
    menuAcciones_.insert(nombre, accion);
    return accion;
}

// Gives null for an unknown name, so renaming an item in CrearMenus without changing its lookups
// makes the state updates skip it silently.
QAction *TFrmGestion::Accion(const QString &nombre) const { return menuAcciones_.value(nombre); }

void TFrmGestion::CrearMenus()
{
    // Items that act on a race or on the database look for them when clicked, not now: at this
    // point there is neither a window nor a data module.
    QMenu *archivo = NuevoMenu(nullptr, QStringLiteral("Archiv1"), "&Archivo");
    connect(NuevaAccion(archivo, QStringLiteral("Nuevoevento1"), "&Eventos ..."), &QAction::triggered, this,
            &TFrmGestion::AbrirBuscadorEventos);
    connect(NuevaAccion(archivo, QStringLiteral("Abrir1"), "&Nuevo Campeonato..."), &QAction::triggered, this,
            [this] { AbrirCampeonato(0); });
    connect(NuevaAccion(archivo, QStringLiteral("Abrir2"), "&Abrir Campeonato"), &QAction::triggered, this,
            &TFrmGestion::AbrirBuscadorCampeonatos);
    connect(NuevaAccion(archivo, QStringLiteral("Buscarcarrera1"), "Buscar carrera ..."), &QAction::triggered, this,
            &TFrmGestion::AbrirBuscadorCarreras);
    // Stays empty and disabled until CargarRecientes fills it or the first race is opened.
    recientes1_ = NuevoMenu(archivo, QStringLiteral("Recientes1"), "&Recientes");
    recientes1_->setEnabled(false);
    archivo->addSeparator();
    connect(NuevaAccion(archivo, QStringLiteral("AbrirCarpetadelcampeonato1"), "Abrir &carpeta de la carrera"),
            &QAction::triggered, this, &TFrmGestion::AbrirCarpetaActiva);
    connect(NuevaAccion(archivo, QStringLiteral("Exportarcarrera1"), "Exportar carrera ..."), &QAction::triggered, this,
            &TFrmGestion::ExportarCarrera);
    connect(NuevaAccion(archivo, QStringLiteral("Exportarcampeonato1"), "Exportar campeonato ..."), &QAction::triggered,
            this, &TFrmGestion::ExportarCampeonato);
    connect(NuevaAccion(archivo, QStringLiteral("ExportarHFAY1"), "Exportar clasificación de finales (HFAY) ..."), &QAction::triggered, this, [this] {
        // The item can be triggered by code even without an active race, so the handler checks for
        // itself instead of relying on the disabled state.
        if (TFrmPrueba *p = VentanaPruebaActiva())
            p->ExportarHFAY();
    });
    archivo->addSeparator();
    connect(NuevaAccion(archivo, QStringLiteral("Pilotos1"), "&Pilotos"), &QAction::triggered, this,
            &TFrmGestion::MostrarRegistroPilotos);
    // The driver register to a CSV file.
    connect(NuevaAccion(archivo, QStringLiteral("Exportar1"), "E&xportar..."), &QAction::triggered, this, [this] {
        if (datos_)
            datos_->ExportarPilotosCSV();
    });
    // A CSV file of drivers into the register, through the import wizard.
    connect(NuevaAccion(archivo, QStringLiteral("Importar1"), "I&mportar..."), &QAction::triggered, this, [this] {
        if (datos_)
            datos_->ImportarPilotosCSV();
    });
    archivo->addSeparator();
    // CambiarBaseDatos is overloaded; qOverload with no types picks the version without
    // parameters, and the checked flag of triggered is dropped.
    connect(NuevaAccion(archivo, QStringLiteral("Cambiarbasededatos1"), "Cambiar base de datos"), &QAction::triggered,
            this, qOverload<>(&TFrmGestion::CambiarBaseDatos));
    connect(NuevaAccion(archivo, QStringLiteral("Compactarbasededatos1"), "Compactar base de datos"),
            &QAction::triggered, this, &TFrmGestion::CompactarBaseDatos);
    connect(NuevaAccion(archivo, QStringLiteral("Repararestructura1"), "Reparar es&tructura BD"), &QAction::triggered,
            this, &TFrmGestion::RepararEstructura);
    connect(NuevaAccion(archivo, QStringLiteral("Importarbasededatos1"), "Importar base de datos"), &QAction::triggered,
            this, &TFrmGestion::ImportarBaseDatos);
    archivo->addSeparator();
    // Goes through close, and so through closeEvent, which saves the settings before the windows
    // are closed.
    connect(NuevaAccion(archivo, QStringLiteral("Salir1"), "&Salir"), &QAction::triggered, this, &QWidget::close);

    QMenu *herramientas = NuevoMenu(nullptr, QStringLiteral("Herramientas1"), "&Herramientas");
    connect(NuevaAccion(herramientas, QStringLiteral("AsignartranspondersQuinx1"), "&Transponders disponibles ..."),
            &QAction::triggered, this, &TFrmGestion::MostrarTranspondersDisponibles);
    idioma1_ = NuevoMenu(herramientas, QStringLiteral("Idioma1"), "&Idioma");
    connect(NuevaAccion(herramientas, QStringLiteral("Puntuaciones1"), "P&untuaciones ..."), &QAction::triggered, this,
            &TFrmGestion::MostrarPuntuaciones);
    connect(NuevaAccion(herramientas, QStringLiteral("Clases1"), "&Clases..."), &QAction::triggered, this,
            &TFrmGestion::MostrarClases);
    connect(NuevaAccion(herramientas, QStringLiteral("Voz1"), "&Voz ..."), &QAction::triggered, this, [] {
        if (TFrmSAPI5 *voz = VentanaVoz())
            voz->exec();
    });
    NuevaAccion(herramientas, QStringLiteral("d1"), "Dipl&omas ...");
    QAction *cuenta = NuevaAccion(herramientas, QStringLiteral("Kolvaraccount1"), "Cuenta Kolvar ...");
    // Enabled once the program has made the account window.
    cuenta->setEnabled(false);
    connect(cuenta, &QAction::triggered, this, [] {
        if (manager::EnvioWeb)
            manager::EnvioWeb->MostrarCuenta();
    });
    connect(NuevaAccion(herramientas, QStringLiteral("RegenerarinformacindecarreraJson"), "Regenerar información de carrera"),
            &QAction::triggered, this, [this] {
                // A closed race is left as it is. ActualizarMenus disables the item under the same
                // condition, but the race may have been closed since it last ran.
                if (TFrmPrueba *p = VentanaPruebaActiva(); p && !p->Resultados().Prueba().cerrada)
                    p->RegenerarJsonCarrera();
            });
    herramientas->addSeparator();
    QAction *validacion = NuevaAccion(herramientas, QStringLiteral("Autovalidacin1"), "Vali&dación automática");
    validacion->setCheckable(true);
    // The tick is set before the signal is connected, so showing the present value does not write
    // it back. From then on the global follows the tick, and GrabarConfiguracion saves the global.
    validacion->setChecked(AutoValidacion);
    connect(validacion, &QAction::toggled, this, [](bool marcado) { AutoValidacion = marcado; });
    QAction *slot = NuevaAccion(herramientas, QStringLiteral("ModoSlot1"), "Modo &Slot");
    slot->setCheckable(true);
    // Only a toggle by the user or by an unblocked setChecked reaches ModoSlotActivo. The settings
    // take the tick itself through ModoSlotMarcado, not this global.
    connect(slot, &QAction::toggled, this, [](bool marcado) { ModoSlotActivo = marcado; });

    listados1_ = NuevoMenu(nullptr, QStringLiteral("Listados1"), "&Listados");
    NuevaAccion(listados1_, QStringLiteral("Inscripciones1"), "&Inscripciones");
    NuevaAccion(listados1_, QStringLiteral("Preclasificatorias1"), "&Preclasificatorias");
    NuevaAccion(listados1_, QStringLiteral("Mangas1"), "&Mangas");
    // Created hidden: ActualizarMenus only decides whether it is enabled, so making it visible is
    // a separate step.
    NuevaAccion(listados1_, QStringLiteral("MangasSerie31"), "Mangas - 3a serie")->setVisible(false);
    NuevaAccion(listados1_, QStringLiteral("Finales1"), "&Finales");
    listados1_->addSeparator();
    NuevaAccion(listados1_, QStringLiteral("ClasificacinPrevia1"), "&Clasificación Previa");
    NuevaAccion(listados1_, QStringLiteral("ClasificacionMangas1"), "&Clasificacion Mangas");
    NuevaAccion(listados1_, QStringLiteral("ClasificacionFinales1"), "&Clasificacion Finales");
    NuevaAccion(listados1_, QStringLiteral("Diplomas1"), "&Diplomas...");
    // These names must match the ones given just above, since connect needs an existing action.
    // Diplomas1 is left out because its window is handed in from outside.
    for (const char *nombre : {"Inscripciones1", "Preclasificatorias1", "Mangas1", "MangasSerie31", "Finales1",
                               "ClasificacinPrevia1", "ClasificacionMangas1", "ClasificacionFinales1"}) {
        const QString accion = QString::fromLatin1(nombre);
        // The name is captured by value, as it lives for only one turn of the loop. It also tells
        // ImprimirListado which listing to print.
        connect(Accion(accion), &QAction::triggered, this, [this, accion] {
            if (TFrmPrueba *prueba = VentanaPruebaActiva())
                ImprimirListado(*this, *prueba, accion);
        });
    }

    QMenu *ventana = NuevoMenu(nullptr, QStringLiteral("Ventana1"), "&Ventana");
    connect(NuevaAccion(ventana, QStringLiteral("Cascada1"), "&Cascada"), &QAction::triggered, this, [this] {
        mdi_->cascadeSubWindows();
        // Arranging the children can change the size the main window needs, so it is brought back
        // inside the screen afterwards.
        platform::MantenerEnPantalla(this);
    });
    connect(NuevaAccion(ventana, QStringLiteral("Mosaico1"), "&Mosaico"), &QAction::triggered, this, [this] {
        mdi_->tileSubWindows();
        platform::MantenerEnPantalla(this);
    });
    connect(NuevaAccion(ventana, QStringLiteral("OrganizarIconos1"), "&Organizar Iconos"), &QAction::triggered, this,
            [this] {
                // Minimised children in a row along the bottom edge.
                int x = 0;
                for (QMdiSubWindow *w : mdi_->subWindowList()) {
                    if (!w->isMinimized())
                        continue;
                    // Each icon starts where the previous one ended: with two minimised windows
                    // 160 wide, the first goes to x = 0 and the second to x = 160. Windows that
                    // are not minimised take up no place in the row.
                    w->move(x, mdi_->viewport()->height() - w->height());
                    x += w->width();
                }
            });
    connect(NuevaAccion(ventana, QStringLiteral("Acercade1"), "Acerca &de ..."), &QAction::triggered, this,
            [this] { viewer::TSplash(viewer::VarianteSplash::Gestor, this).MostrarAcercaDe(); });
    ventana->addSeparator();
    // The window list of the MDI children.
    connect(ventana, &QMenu::aboutToShow, this, [this, ventana] {
        // The list is rebuilt each time the menu opens, so titles and the active mark are current.
        // The property marks the entries added here, so the fixed items above the separator stay;
        // deletion is deferred to the event loop.
        for (QAction *a : ventana->actions())
            if (a->property("kolgestHijo").toBool())
                ventana->removeAction(a), a->deleteLater();
        int n = 0;
        for (QMdiSubWindow *w : mdi_->subWindowList()) {
            // The number gives a keyboard shortcut, "&1 ..." for the first window. The title is
            // put in last, so a "%1" inside it is not taken for a placeholder.
            QAction *a = ventana->addAction(QStringLiteral("&%1 %2").arg(++n).arg(w->windowTitle()));
            a->setProperty("kolgestHijo", true);
            a->setCheckable(true);
            a->setChecked(w == mdi_->activeSubWindow());
            connect(a, &QAction::triggered, this, [this, w] { mdi_->setActiveSubWindow(w); });
        }
    });
}

void TFrmGestion::ActualizarMenus()
{
    // Nothing to update until CrearMenus has made this menu. Calls come from a change of active
    // window, from the idle event loop and from AbrirVentanaPrueba, so the states are worked out
    // afresh from the active window instead of being kept.
    if (!listados1_)
        return;
    TFrmPrueba *prueba = VentanaPruebaActiva();
    // Disabling the menu's own action closes off the whole listings menu, so its items need no
    // state of their own for this.
    listados1_->menuAction()->setEnabled(prueba != nullptr);
    if (QAction *a = Accion(QStringLiteral("ExportarHFAY1")))
        a->setEnabled(prueba != nullptr);
    // Regenerating needs an open race: with a closed one, or with a championship window active,
    // the item is disabled.
    if (QAction *a = Accion(QStringLiteral("RegenerarinformacindecarreraJson")))
        a->setEnabled(prueba && !prueba->Resultados().Prueba().cerrada);
    if (QAction *tercera = Accion(QStringLiteral("MangasSerie31")))
        tercera->setEnabled(prueba && prueba->Resultados().EsFormatoQ());
    if (QAction *a = Accion(QStringLiteral("AbrirCarpetadelcampeonato1"))) {
        // One item serves both kinds of window: its caption follows the active one, and with
        // neither active it keeps the race wording and is disabled.
        if (VentanaCampeonatoActiva())
            platform::Traducible(a, "Abrir &carpeta del campeonato");
        else
            platform::Traducible(a, "Abrir &carpeta de la carrera");
        a->setEnabled(prueba != nullptr || VentanaCampeonatoActiva() != nullptr);
    }
    // An export acts on the active race or championship window.
    if (QAction *a = Accion(QStringLiteral("Exportarcarrera1")))
        a->setEnabled(prueba != nullptr);
    if (QAction *a = Accion(QStringLiteral("Exportarcampeonato1")))
        a->setEnabled(VentanaCampeonatoActiva() != nullptr);
}

// ---------------------------------------------------------------------------------------------------------------
// Data module call-backs, caption, languages

void TFrmGestion::ActualizarTitulo(const QString &carpeta)
{
    // Remembered so that CambiarIdioma can build the title again in the new language when there is
    // no data module to ask.
    carpetaTitulo_ = carpeta;
    // The three texts are passed in a single arg call, which replaces them at once; chained calls
    // would read a "%1" in the folder's name as a placeholder.
    setWindowTitle(QStringLiteral("%1 - %2 - %3").arg(TituloAplicacion(), Translate("Gestión de Campeonatos"), carpeta));
}

void TFrmGestion::UnionTitulosPrimero()
{
    // A language's catalogue of the toolkit installed after ours would answer first: ours goes in again, which
    // the language change this brings finds already done.
    if (unionTitulos_ && QCoreApplication::translate("QMdiSubWindow", UnionTitulosMdi::kUnion) == QLatin1String("%1 - %2"))
        return;
    // Qt searches the translators from the last installed to the first, so removing ours and
    // installing it again moves it to the front. Only the first call creates it.
    if (unionTitulos_)
        QCoreApplication::removeTranslator(unionTitulos_.get());
    else
        unionTitulos_ = std::make_unique<UnionTitulosMdi>();
    QCoreApplication::installTranslator(unionTitulos_.get());
}

void TFrmGestion::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // Covers language changes that do not come through CambiarIdioma, such as a catalogue
    // installed elsewhere in the program.
    if (event->type() == QEvent::LanguageChange)
        UnionTitulosPrimero();
}

void TFrmGestion::CargarRecientes(platform::IniFile &ini)
{
    // The list is read through the caller's settings object; GrabarRecientes writes it back in the
    // same way.
    recientes_.Cargar(ini);
    MenuRecientesReconstruir();
}

void TFrmGestion::MenuRecientesReconstruir()
{
    // The menu owns the actions it made, so clear deletes them together with their connections,
    // and the menu is built again from the list.
    recientes1_->clear();
    for (const TListaRecientes::Item &item : recientes_.Items()) {
        QAction *a = recientes1_->addAction(item.caption);
        a->setData(item.pruebaId);
        // The id is copied into the handler because item refers to a list that can change before
        // the click; opening the race changes it, through AgregarReciente.
        const int id = item.pruebaId;
        connect(a, &QAction::triggered, this, [this, id] { AbrirPrueba(id, true); });
    }
    recientes1_->setEnabled(recientes_.Count() > 0);
}

void TFrmGestion::CargarIdiomas(platform::IniFile &ini)
{
    idiomas_->Cargar(ini);
    MenuIdiomas();
}

void TFrmGestion::MenuIdiomas()
{
    // The menu knows only language codes; the choice comes back through the callback to
    // CambiarIdioma, which does the actual switch.
    timing::LlenarMenuIdiomas(idioma1_, *idiomas_, [this](const QString &codigo) { CambiarIdioma(codigo); });
}

void TFrmGestion::CambiarIdioma(const QString &codigo)
{
    // The windows change first and the join of titles is put back in front straight away, without
    // waiting for the language change event to be delivered.
    platform::CambiarIdiomaVentanas(codigo);
    UnionTitulosPrimero();
    // The entries carry their code as data, so exactly those with the chosen code are ticked, also
    // when the change did not come from this menu.
    for (QAction *a : idioma1_->actions())
        a->setChecked(a->data().toString() == codigo);
    // A settings file that cannot be written does not undo the change: the error is shown, and the
    // new language holds for this session.
    try {
        platform::IniFile ini(FicheroIni);
        ini.writeString(kConfiguracion, QStringLiteral("Idioma"), codigo);
    } catch (const std::exception &e) {
        platform::ShowError(platform::ExceptionText(e));
    }
    // The title is composed text that no translation of widgets renews, so it is built again, with
    // the folder of the data module or, without one, the last folder shown.
    ActualizarTitulo(datos_ ? datos_->Carpeta() : carpetaTitulo_);
    // A running timing program takes the same language.
    if (conexion_ && conexion_->Conectado())
        conexion_->PipeKolvar().Send(QStringLiteral("idioma:") + codigo);
}

void TFrmGestion::MarcarModoSlot(bool marcado)
{
    if (QAction *a = Accion(QStringLiteral("ModoSlot1"))) {
        // Blocks the toggled signal, so setting the tick from code does not change ModoSlotActivo;
        // a caller that wants both must set both.
        const QSignalBlocker bloqueo(a);
        a->setChecked(marcado);
    }
}

bool TFrmGestion::ModoSlotMarcado() const
{
    const QAction *a = Accion(QStringLiteral("ModoSlot1"));
    return a && a->isChecked();
}

void TFrmGestion::MarcarValidacionAutomatica(bool marcado)
{
    if (QAction *a = Accion(QStringLiteral("Autovalidacin1"))) {
        // As with the slot mode, only the tick changes here and AutoValidacion keeps its value.
        const QSignalBlocker bloqueo(a);
        a->setChecked(marcado);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Race windows and the recent list

QList<TFrmPrueba *> TFrmGestion::VentanasPrueba() const
{
    // Collected anew on each call, because the windows delete themselves on closing and a kept
    // list would hold dead pointers. Championship and other windows in the workspace fail the cast
    // and are left out.
    QList<TFrmPrueba *> ventanas;
    for (QMdiSubWindow *w : mdi_->subWindowList())
        if (auto *p = qobject_cast<TFrmPrueba *>(w->widget()))
            ventanas << p;
    return ventanas;
}

TFrmPrueba *TFrmGestion::VentanaPruebaActiva() const
{
    // Null when no child is active, and also when the active child is not a race.
    QMdiSubWindow *w = mdi_->activeSubWindow();
    return w ? qobject_cast<TFrmPrueba *>(w->widget()) : nullptr;
}

TFrmPrueba *TFrmGestion::AbrirPrueba(int pruebaId, bool traerAlFrente, bool *creada)
{
    // Cleared first, so each early return reports that no window was created. The caller may pass
    // null if it does not want to know.
    if (creada)
        *creada = false;
    if (!datos_ || !datos_->Abierta())
        return nullptr;
    // The championship's id is needed before the race is loaded, because TPrueba takes the
    // championship in its constructor. The same query shows whether the race exists: no row means
    // null is returned.
    platform::SqlQuery q(datos_->DB(), QStringLiteral("SELECT campeonato_id FROM PRUEBA WHERE prueba_id=:p"));
    q.Bind(QStringLiteral(":p"), pruebaId).Exec();
    if (!q.Next())
        return nullptr;
    const int campeonatoId = q.Value(0).toInt();
    std::unique_ptr<TCampeonato> campeonato;
    // A null or zero campeonato_id is a race without a championship: toInt gives 0 for both, and
    // the pointer stays empty.
    if (campeonatoId > 0) {
        campeonato = std::make_unique<TCampeonato>();
        try {
            // A championship that is not found or fails to load does not stop the race from
            // opening; it goes on without one, and only an exception is shown to the user.
            if (!campeonato->Cargar(datos_->DB(), campeonatoId))
                campeonato.reset();
        } catch (const std::exception &e) {
            campeonato.reset();
            platform::ShowError(Translate("Error al acceder a tabla de campeonatos") + QStringLiteral(". ") +
                                platform::ExceptionText(e));
        }
    }
    TPrueba prueba(*datos_, campeonato.get());
    campeonato.reset();
    prueba.prueba_id = pruebaId;
    if (!prueba.Cargar())
        return nullptr;
    return AbrirVentanaPrueba(prueba, traerAlFrente, false, creada);
}

TFrmPrueba *TFrmGestion::AbrirVentanaPrueba(const TPrueba &prueba, bool traerAlFrente, bool ocultarPaginas,
                                            bool *creada)
{
    // Done before the search, so a race that is already open is also handed to the recent list.
    AgregarReciente(prueba);
    for (QMdiSubWindow *w : mdi_->subWindowList()) {
        auto *p = qobject_cast<TFrmPrueba *>(w->widget());
        // Keeps to one window per race: a match is returned as it is, and ocultarPaginas has no
        // effect on it. ActualizarCarrera relies on this when it stops at the first window.
        if (p && p->PruebaId() == prueba.prueba_id) {
            if (creada)
                *creada = false;
            if (traerAlFrente)
                mdi_->setActiveSubWindow(w);
            return p;
        }
    }
    if (creada)
        *creada = true;
    // A registration session running in another window keeps the new window's detection locked too.
    const QList<TFrmPrueba *> abiertas = VentanasPrueba();
    // Asked before the new window exists, so only the windows already open count.
    const bool detectando = std::any_of(abiertas.begin(), abiertas.end(), [](const TFrmPrueba *p) { return p->DeteccionEnCurso(); });
    auto *ventana = new TFrmPrueba(*datos_, prueba.prueba_id, serviciosPrueba_.get());
    // Locked before it is shown, so there is no moment in which the user could start a second
    // session from it.
    if (detectando)
        acciones_->BloquearDeteccion(*ventana, true);
    // Closing the window frees it, so race windows must be looked up again through the workspace
    // instead of being kept by pointer.
    ventana->setAttribute(Qt::WA_DeleteOnClose);
    ventana->OcultarPaginas(ocultarPaginas);
    QMdiSubWindow *sub = mdi_->addSubWindow(ventana);
    sub->showMaximized();
    if (traerAlFrente)
        mdi_->setActiveSubWindow(sub);
    else
        sub->lower();
    ActualizarMenus();
    return ventana;
}

void TFrmGestion::AgregarReciente(const TPrueba &prueba)
{
    // Stores the id with the two titles, so the menu can show the entry without reading the
    // database.
    recientes_.Agregar(prueba.prueba_id, prueba.TituloCampeonato, prueba.nombre);
    MenuRecientesReconstruir();
}

void TFrmGestion::GrabarRecientes(platform::IniFile &ini) const { recientes_.Grabar(ini); }

void TFrmGestion::BloquearDeteccion(bool bloquear)
{
    // Locks or releases every open race window alike; windows opened later take their lock in
    // AbrirVentanaPrueba.
    for (TFrmPrueba *p : VentanasPrueba())
        acciones_->BloquearDeteccion(*p, bloquear);
}

// ---------------------------------------------------------------------------------------------------------------
// Closing

void TFrmGestion::GrabarConfiguracion()
{
    // Every setting is written; the settings file leaves out what did not change since it was read, so that the
    // timing program's changes meanwhile stay.
    try {
        // Worked out once, so the comparison, the written value and the new baseline are the same
        // text.
        const QString carpeta = datos_ ? QDir::cleanPath(datos_->Carpeta()) : QString();
        {
            // The inner block ends the batch and closes the file before carpetaGrabada_ is
            // touched. An exception inside it skips the new baseline, so the next save tries the
            // folder again.
            platform::IniFile ini(FicheroIni);
            platform::IniFile::Batch lote(ini);
            // Taken from the menu's tick, while automatic validation two lines down comes from its
            // global.
            ini.writeBool(QStringLiteral("SLOT"), QStringLiteral("Manager"), ModoSlotMarcado());
            ini.writeBool(kConfiguracion, QStringLiteral("Autovalidacion"), AutoValidacion);
            GrabarRecientes(ini);
            ini.writeBool(kConfiguracion, QStringLiteral("RankingAscendente"), RankingAscendente);
            // Relative to the program's folder when it lies inside it: the shipped "Datos" moves with the program.
            if (datos_ && carpeta != carpetaGrabada_)
                ini.writeString(kConfiguracion, QStringLiteral("CarpetaDatos"),
                                platform::StoredPathFor(carpeta, CarpetaPrograma));
            ini.writeBool(kConfiguracion, QStringLiteral("SoloPilotosActivos"), SoloPilotosActivos);
        }
        if (datos_)
            carpetaGrabada_ = carpeta;
    } catch (const std::exception &e) {
        // Logged and shown but not thrown on: this runs while the window closes or the session
        // ends, and neither should be stopped by a failed save.
        LogError(QStringLiteral("Settings not saved: %1").arg(platform::ExceptionText(e)));
        platform::ShowError(platform::ExceptionText(e));
    }
}

void TFrmGestion::closeEvent(QCloseEvent *event)
{
    // Saved before the children close. At the end of a session commitDataRequest may have saved
    // already; a second run only writes the same values again.
    GrabarConfiguracion();
    mdi_->closeAllSubWindows();
    event->accept();
}

// ---------------------------------------------------------------------------------------------------------------
// The pipe's notifications

void TFrmGestion::MostrarAviso(const QString &texto) { platform::ShowWarning(texto); }

void TFrmGestion::FinDeteccion()
{
    // The notification names no race, so every open race window is told that detection has ended.
    for (TFrmPrueba *p : VentanasPrueba())
        acciones_->FinDeteccion(*p);
}

void TFrmGestion::NotificarCarreraEvento(int pruebaId, int carreraId)
{
    // An id of 0 or less stands for no run, as in a plain refresh of the window, and there is
    // nothing to tell the schedule.
    if (carreraId <= 0 || !datos_)
        return;
    QString descripcion;
    QDateTime fecha;
    // Fills both outputs in one call; only the date is passed on, together with the present time.
    datos_->DescripcionCarrera(carreraId, descripcion, fecha);
    NotificarSerieEvento(pruebaId, carreraId, fecha, QDateTime::currentDateTime());
}

void TFrmGestion::ActualizarCarrera(int pruebaId, int carreraId, bool actualizar)
{
    // Comes before any of the reads below, so that they find what was stored before the
    // notification arrived.
    if (datos_)
        datos_->RefrescarCacheJet();
    // Declared before the guard, which holds a reference to it and runs on leaving the method,
    // also through the return inside the loop.
    bool notificada = false;
    // The event schedule hears of the run even when its race has no window open.
    auto alFinal = qScopeGuard([&] {
        // Runs inside a destructor, where an escaping exception would end the program, so
        // ShowingErrors wraps the call.
        if (!notificada)
            platform::ShowingErrors([&] { NotificarCarreraEvento(pruebaId, carreraId); });
    });
    for (TFrmPrueba *p : VentanasPrueba()) {
        if (p->PruebaId() != pruebaId)
            continue;
        try {
            // "Update" (a run of this window ended) reads the race again and writes the run's results file;
            // "UpdateMain" refreshes the window. Both keep what it shows.
            p->Resultados().PrimeraCarga = actualizar;
            // With run 57 ended, actualizar is true and 57 is passed; a plain refresh passes 0,
            // which asks for no particular run.
            p->ActualizarSerie(actualizar ? carreraId : 0);
            // Set before the call and not after it: if the notification itself throws, the guard
            // must not send it a second time. If ActualizarSerie throws, the flag is still false
            // and the guard does notify.
            notificada = true;
            NotificarCarreraEvento(pruebaId, carreraId);
        } catch (const std::exception &e) {
            LogError(QStringLiteral("Race %1 not refreshed: %2").arg(pruebaId).arg(platform::ExceptionText(e)));
            platform::ShowError(
                Translate("No se ha podido actualizar la web de resultados. Servicio no disponible o fallo de red"));
        }
        // The account window's automatic upload of the run just saved.
        if (actualizar && carreraId > 0 && manager::EnvioWeb && manager::EnvioWeb->SubirAutomaticamente()) {
            try {
                p->EnviarResultadosWeb(carreraId);
            } catch (const std::exception &e) {
                LogError(QStringLiteral("Run %1 not uploaded: %2").arg(carreraId).arg(platform::ExceptionText(e)));
                platform::ShowError(
                    Translate("No se ha podido actualizar la web de resultados. Servicio no disponible o fallo de red"));
            }
        }
        // The race has at most one window, so the search ends here, and the part below is reached
        // only when no window shows it.
        return;
    }
    // No window shows the race (its window writes the file itself): the run's results file from what was stored.
    if (!actualizar || carreraId <= 0 || !datos_)
        return;
    try {
        // A false result means that the run was not found. This and any exception only go to the
        // log: no window shows the race, so no dialog interrupts the user.
        if (!EscribirJsonSerie(*datos_, pruebaId, carreraId))
            LogError(QStringLiteral("Run %1 of race %2 not found: no results file").arg(carreraId).arg(pruebaId));
    } catch (const std::exception &e) {
        LogError(QStringLiteral("Results file of run %1 not written: %2").arg(carreraId).arg(platform::ExceptionText(e)));
    }
}

namespace {
// The TAB-separated field k of a text; empty beyond its fields.
QString CampoTab(const QString &texto, int k) { return texto.section(QLatin1Char('\t'), k, k); }

int EnteroOCero(const QString &texto)
{
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    // Surrounding spaces are accepted, anything else that is not a whole number in range gives 0:
    // " 42 " is 42, while "", "42x" and "99999999999" are 0.
    return ok ? n : 0;
}
}  // namespace

void TFrmGestion::ActualizarInscripcion(const QString &argumento)
{
    // The argument is race, registration, code and alias, separated by tabs: "12", "345", "7001",
    // "Rojo" reach the window of race 12 as registration 345. Missing fields become 0 or an empty
    // text instead of failing.
    const int pruebaId = EnteroOCero(CampoTab(argumento, 0));
    const int inscripcionId = EnteroOCero(CampoTab(argumento, 1));
    const QString codigo = CampoTab(argumento, 2);
    const QString alias = CampoTab(argumento, 3);
    for (TFrmPrueba *p : VentanasPrueba()) {
        if (p->PruebaId() != pruebaId)
            continue;
        acciones_->InscripcionDetectada(*p, inscripcionId, codigo, alias);
        // Only the race's own window is told; if it is not open, the notification is dropped.
        return;
    }
}

void TFrmGestion::FinInscripcion(const QString &argumento)
{
    // Only the first field counts, the id of the race whose registration session has ended.
    const int pruebaId = EnteroOCero(argumento.section(QLatin1Char('\t'), 0, 0));
    for (TFrmPrueba *p : VentanasPrueba()) {
        // The session's own window learns that its detection is over; the others, locked while it
        // ran, are released. If the race's window has been closed meanwhile, all the open ones are
        // released.
        if (p->PruebaId() == pruebaId)
            acciones_->EstadoDeteccion(*p, true);
        else
            acciones_->BloquearDeteccion(*p, false);
    }
}

void TFrmGestion::SiguienteCarrera(int carreraId)
{
    try {
        if (!datos_ || !datos_->Abierta())
            return;
        // The notification carries only the run's id; its race, type, group and number come from
        // the database, as the window needs them to start the run.
        platform::SqlQuery q(datos_->DB(), QStringLiteral("SELECT prueba_id, tipo_carrera, grupo, numero_carrera "
                                                          "FROM CARRERA WHERE carrera_id=:c"));
        q.Bind(QStringLiteral(":c"), carreraId).Exec();
        if (!q.Next())
            return;
        // Opens the race or brings its window to the front, so this works even if the user closed
        // it in the meantime.
        TFrmPrueba *p = AbrirPrueba(q.Value(0).toInt(), true);
        // Thrown to reach the handler below, so this failure is shown with the same introduction
        // as a database error. A missing database or an unknown run, by contrast, ends quietly
        // above.
        if (!p)
            throw platform::Exception(Translate("No se puede abrir la prueba para lanzar la carrera"));
        acciones_->IniciarSiguienteSerie(*p, q.Value(1).toInt(), q.Value(2).toInt(), q.Value(3).toInt());
    } catch (const std::exception &e) {
        platform::ShowError(Translate("No puede lanzarse la siguiente carrera. Error: ") + platform::ExceptionText(e));
    }
}

}  // namespace manager
