/*
 * Builds the program's main menu and answers its buttons. The table kBotoes drives it: the
 * constructor turns each entry into a picture with one or two labels and wires it to the entry's
 * handler, and naoDisponivel finds its caption there. Many handlers open a form modally through
 * Abre, or show a notice where that form was not built in. FormCreate creates the configuration
 * object and lends it to the rest of the program through ClObjetoIni, which closing the menu
 * clears again.
 */
#include "pervista/TelaEstatistica.h"

#include "foundation/FuncConfiguracao.h"
#include "foundation/LogEventos.h"
#include "foundation/ObjetoIni.h"
#include "foundation/ParametrizaNFCe.h"
#include "foundation/TabelasEmbaralhador.h"
#include "pervista/LogGerenciador.h"
#include "platform/vcl/ClickableImage.h"
#include "platform/vcl/GuardedApplication.h"
#include "posfiles/Finalizadoras.h"
#include "posfiles/RegistrosProvisorios.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QPixmap>

#ifdef PERVISTA_TEM_ResumoPDV
#include "pervista/ResumoPDV.h"
#endif
#ifdef PERVISTA_TEM_LogCancelamentos
#include "pervista/LogCancelamentos.h"
#endif
#ifdef PERVISTA_TEM_FlashCaixa
#include "pervista/FlashCaixa.h"
#endif
#ifdef PERVISTA_TEM_ConsultaOperador
#include "pervista/ConsultaOperador.h"
#endif
#ifdef PERVISTA_TEM_LogPDV
#include "pervista/LogPDV.h"
#endif
#ifdef PERVISTA_TEM_ConsultaMovimento
#include "pervista/ConsultaMovimento.h"
#endif
#ifdef PERVISTA_TEM_ConsultaNFCe
#include "pervista/ConsultaNFCe.h"
#endif
#ifdef PERVISTA_TEM_TelaParametros
#include "pervista/TelaParametros.h"
#endif
#ifdef PERVISTA_TEM_ConsultaZ
#include "pervista/ConsultaZ.h"
#endif
#ifdef PERVISTA_TEM_ParametrizaPDV
#include "pervista/ParametrizaPDV.h"
#endif
#ifdef PERVISTA_TEM_CadastroOperadores
#include "pervista/CadastroOperadores.h"
#endif
#ifdef PERVISTA_TEM_CodigoBarras
#include "pervista/CodigoBarras.h"
#endif

using namespace Qt::StringLiterals;

// Set by main; the destructor clears it, so it does not dangle after the menu deletes itself on
// closing.
TMenu_Estatistica *Menu_Estatistica = nullptr;

const QString TMenu_Estatistica::NaoDisponivel = u"Rotina ainda não disponível nesta versão do programa"_s;

namespace {

using Handler = void (TMenu_Estatistica::*)();

// nome serves both as the widget's object name and as the key naoDisponivel searches by, so it has
// to be unique. figura is the image's name without folder or extension. dica and rotulo2 may be
// null.
struct Botao
{
    const char *nome;
    const char *figura;
    const char *dica;
    const char *rotulo1;
    const char *rotulo2;
    Handler click;
};

// Left to right, top to bottom, six to a row.
const Botao kBotoes[] = {
    { "imgEstatisticas", "resumo", "Resumo por PDV", "Checa/Conf.", "Movimento",
        &TMenu_Estatistica::imgEstatisticasClick },
    { "img2", "loggerenciador", "Consulta Log Eventos Gerenciador", "Consulta Log", "de Eventos",
        &TMenu_Estatistica::img2Click },
    { "img7", "cancelamentos", "Cancelamentos por PDV", "Cancelamentos", nullptr,
        &TMenu_Estatistica::img7Click },
    { "img6", "financeiro", "Movimento Financeiro por Caixa", "Consulta  Movto.", "Financeiro",
        &TMenu_Estatistica::img6Click },
    { "img8", "operadores", "Movimento Operadores", "Consulta", "Operadores", &TMenu_Estatistica::img8Click },
    { "img5", "logpdv", "Consulta Log Eventos por PDV", "Consulta Log", "dos PDVs",
        &TMenu_Estatistica::img5Click },
    { "imgConsultaPDVs", "todospdvs", "Resumo por PDV", "Movimento", "Todos os PDVs",
        &TMenu_Estatistica::imgConsultaPDVsClick },
    { "imgConsultaNFCe", "nfce", "Consulta NFCe", "Consulta", "NFCe",
        &TMenu_Estatistica::imgConsultaNFCeClick },
    { "imgPermissoes", "permissoes", "Permissões de Acesso", "Configura", "Permissões",
        &TMenu_Estatistica::imgPermissoesClick },
    { "imgXMLs", "compacta", "Compacta NFCe XML Vendas", "Compacta XML", "para Contabilidade",
        &TMenu_Estatistica::imgXMLsClick },
    { "img9", "consultaz", "Consulta Z - Encerramento", "Consulta  Z", "Encerramentos",
        &TMenu_Estatistica::img9Click },
    { "imgPDV", "cadastropdv", "Cadastro de PDVs", "Cadastro", "PDVs", &TMenu_Estatistica::imgPDVClick },
    { "img3", "limpalog", "Limpa Log Eventos do Gerenciador", "Limpar Log", nullptr,
        &TMenu_Estatistica::img3Click },
    { "imgOperadores", "cadastrooperadores", "Cadastro de Operadores", "Cadastro", "Operadores",
        &TMenu_Estatistica::imgOperadoresClick },
    { "imgFinalizadoras", "finalizadoras", "Cadastro de Finalizadoras", "Cadastro", "Finalizadoras",
        &TMenu_Estatistica::imgFinalizadorasClick },
    { "imgEAN", "codigobarras", "Consulta Log Eventos por PDV", "Imprime Cód.", "Operadores",
        &TMenu_Estatistica::imgEANClick },
    { "imgConf", "configuracao", nullptr, "Configuração", nullptr, &TMenu_Estatistica::imgConfClick },
    { "img4", "sair", "Retorna Tela Inicial", "SAIR", nullptr, &TMenu_Estatistica::img4Click },
};

// With cells of 120 by 150 starting at 10, 20, six columns end at 730, within the window's width
// of 753, and the third row starts at 320.
constexpr int kColunas = 6;
constexpr int kLarguraCelula = 120;
constexpr int kAlturaCelula = 150;
constexpr int kFigura = 72;
const QColor kCorRotulo(13, 81, 100);

QString texto(const char *s)
{
    // The table holds UTF-8 literals, some with accents; a null pointer becomes an empty string.
    return s ? QString::fromUtf8(s) : QString();
}

} // namespace

TMenu_Estatistica::TMenu_Estatistica(QWidget *parent)
    : TFormBase(parent)
{
    setWindowTitle(u" Gerenciador de Consultas Corvane PDV - Ver. 1.000.017"_s);
    resize(753, 469);

    auto *fundo = new vcl::ClickableImage(this);
    fundo->setObjectName(u"imgFundo"_s);
    fundo->setGeometry(0, 0, 753, 469);
    fundo->setPicture(QPixmap(u":/pervista/imagens/fundo.png"_s), true);

    QFont fonteRotulo(u"Arial"_s);
    fonteRotulo.setPixelSize(11);
    fonteRotulo.setBold(true);
    QPalette paletaRotulo;
    paletaRotulo.setColor(QPalette::WindowText, kCorRotulo);

    int posicao = 0;
    for (const Botao &b : kBotoes) {
        // The ninth entry has posicao 8, so column 2 and row 1: x is 250 and y is 170. Its picture
        // is centred in the cell, at 250 + 24 = 274.
        const int x = 10 + (posicao % kColunas) * kLarguraCelula;
        const int y = 20 + (posicao / kColunas) * kAlturaCelula;
        ++posicao;

        auto *figura = new vcl::ClickableImage(this);
        figura->setObjectName(texto(b.nome));
        figura->setGeometry(x + (kLarguraCelula - kFigura) / 2, y, kFigura, kFigura);
        figura->setPicture(QPixmap(u":/pervista/imagens/"_s + texto(b.figura) + u".png"_s), true);
        figura->setHint(texto(b.dica));
        figura->setCursor(Qt::PointingHandCursor);
        connect(figura, &vcl::ClickableImage::clicked, this, b.click);

        const char *rotulos[] = { b.rotulo1, b.rotulo2 };
        // A one-line button has a null second label and stops here after the first.
        for (int i = 0; i < 2 && rotulos[i]; ++i) {
            auto *rotulo = new vcl::ClickableImage(this);
            rotulo->setObjectName(texto(b.nome) + u"Rotulo"_s + QString::number(i + 1));
            rotulo->setText(texto(rotulos[i]));
            rotulo->setFont(fonteRotulo);
            rotulo->setPalette(paletaRotulo);
            rotulo->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
            // The labels start 4 pixels below the picture and 16 apart: with y at 170 they stand
            // at 246 and 262.
            rotulo->setGeometry(x, y + kFigura + 4 + i * 16, kLarguraCelula, 16);
            // Labels do not react to clicks except those of the permissions button: its first line
            // opens the form on a click, the second on a double click.
            if (b.click == &TMenu_Estatistica::imgPermissoesClick) {
                if (i == 0)
                    connect(rotulo, &vcl::ClickableImage::clicked, this, b.click);
                else
                    connect(rotulo, &vcl::ClickableImage::doubleClicked, this, b.click);
            }
            if (b.click == &TMenu_Estatistica::imgXMLsClick)
                rotulo->hide();
        }
        // The hidden button still counts in posicao, so its cell stays empty and later buttons
        // keep their places.
        if (b.click == &TMenu_Estatistica::imgXMLsClick)
            figura->hide();
    }

    FormCreate(this);
}

TMenu_Estatistica::~TMenu_Estatistica()
{
    // m_objetoIni is freed after this body, so the global pointer to it must be cleared first;
    // each comparison leaves alone a global that meanwhile refers to another object.
    if (ClObjetoIni == m_objetoIni.get())
        ClObjetoIni = nullptr;
    if (Menu_Estatistica == this)
        Menu_Estatistica = nullptr;
}

void TMenu_Estatistica::FormCreate(QObject *Sender)
{
    TFormBase::FormCreate(Sender);
    Public_Registro_Cupons = 103;

    // The menu owns the object and ClObjetoIni only borrows it. The global is set before
    // montaObjetoIni and LeIniFile run because neither is handed the object.
    m_objetoIni = std::make_unique<TObjetoIni>();
    ClObjetoIni = m_objetoIni.get();
    TFuncGerais::montaObjetoIni();
    // A configuration the reader refuses (a state index out of range) is told
    // and the menu still opens, with the values read up to there.
    vcl::deliverGuarded([] {
        TFuncGerais::LeIniFile(u"TODOS"_s, u"INI"_s, TFuncGerais::Programa::Pervista);
        return true;
    });

    Finalizadoras::VerificaFinalizadoras();
    TFuncGerais::AtribuiTabelasArquivosMestre();
}

void TMenu_Estatistica::closeEvent(QCloseEvent *event)
{
    // Code that runs after the close finds null instead of the configuration; TResumo_PDV tests
    // for that before it stores the day.
    ClObjetoIni = nullptr;
    QCoreApplication::quit();
    TFormBase::closeEvent(event);
}

template <class Form> void TMenu_Estatistica::Abre()
{
    // Each opening gets a new form, destroyed when exec() returns, so no state of the form carries
    // over to the next one. The menu is its parent, but deleting the form first takes it off the
    // menu's children, so it is not deleted twice.
    std::unique_ptr<Form> form(new Form(this));
    form->exec();
}

void TMenu_Estatistica::naoDisponivel(const char *picture)
{
    QString caption;
    // The caption is the entry's hint, or its first label when it has no hint; a name that is not
    // in the table leaves it empty.
    for (const Botao &b : kBotoes)
        if (qstrcmp(b.nome, picture) == 0)
            caption = texto(b.dica ? b.dica : b.rotulo1);
    Mensagem(NaoDisponivel, caption);
}

void TMenu_Estatistica::imgEstatisticasClick()
{
#ifdef PERVISTA_TEM_ResumoPDV
    // The same build switch governs the include above and this call, so a build without the form
    // still compiles and shows the notice. The name passed in the other branch has to match the
    // entry's nome exactly.
    Abre<TResumo_PDV>();
#else
    naoDisponivel("imgEstatisticas");
#endif
}

void TMenu_Estatistica::img2Click()
{
    // This Abre is the form's own function, not the menu's template, and it depends on no build
    // switch.
    TLog_Eventos::Abre(this);
}

void TMenu_Estatistica::img3Click()
{
    Pervista::LimpaLogGerenciador();
}

void TMenu_Estatistica::img4Click()
{
    // close() goes through closeEvent, which ends the program.
    close();
}

void TMenu_Estatistica::img5Click()
{
#ifdef PERVISTA_TEM_LogPDV
    Abre<TLog_PDV>();
#else
    naoDisponivel("img5");
#endif
}

void TMenu_Estatistica::img6Click()
{
#ifdef PERVISTA_TEM_FlashCaixa
    Abre<TFlash_Caixa>();
#else
    naoDisponivel("img6");
#endif
}

void TMenu_Estatistica::img7Click()
{
#ifdef PERVISTA_TEM_LogCancelamentos
    Abre<TLog_Cancelamentos>();
#else
    naoDisponivel("img7");
#endif
}

void TMenu_Estatistica::img8Click()
{
#ifdef PERVISTA_TEM_ConsultaOperador
    Abre<TConsulta_Operador>();
#else
    naoDisponivel("img8");
#endif
}

void TMenu_Estatistica::img9Click()
{
#ifdef PERVISTA_TEM_ConsultaZ
    Abre<TConsulta_Z>();
#else
    naoDisponivel("img9");
#endif
}

void TMenu_Estatistica::imgConfClick()
{
    // The first argument tells the configuration form which program is opening it.
    TParametriza_NFCe::Abre(TFuncGerais::Programa::Pervista, this);
}

void TMenu_Estatistica::imgConsultaNFCeClick()
{
#ifdef PERVISTA_TEM_ConsultaNFCe
    Abre<TConsulta_NFCe>();
#else
    naoDisponivel("imgConsultaNFCe");
#endif
}

void TMenu_Estatistica::imgConsultaPDVsClick()
{
#ifdef PERVISTA_TEM_ConsultaMovimento
    Abre<TConsulta_Movimento>();
#else
    naoDisponivel("imgConsultaPDVs");
#endif
}

void TMenu_Estatistica::imgEANClick()
{
#ifdef PERVISTA_TEM_CodigoBarras
    Abre<TCodigo_Barras>();
#else
    naoDisponivel("imgEAN");
#endif
}

void TMenu_Estatistica::imgFinalizadorasClick()
{
    Mensagem(u"Rotina Restrita"_s, QString());
}

void TMenu_Estatistica::imgOperadoresClick()
{
#ifdef PERVISTA_TEM_CadastroOperadores
    Abre<TCadastro_Operadores>();
#else
    naoDisponivel("imgOperadores");
#endif
}

void TMenu_Estatistica::imgPDVClick()
{
#ifdef PERVISTA_TEM_ParametrizaPDV
    Abre<TParametriza_PDV>();
#else
    naoDisponivel("imgPDV");
#endif
}

void TMenu_Estatistica::imgPermissoesClick()
{
#ifdef PERVISTA_TEM_TelaParametros
    // Reached from the picture and from both of the button's labels.
    Abre<TTela_Parametros>();
#else
    naoDisponivel("imgPermissoes");
#endif
}

void TMenu_Estatistica::imgXMLsClick()
{
}
