/*
 * Edits the configuration held in ClObjetoIni and saves it to the file, with a full form for
 * Gerenciador and a form of two folder rows for Pervista. Controls are built first and given
 * object names, and the later steps find them by those names. Opening reads the file into the
 * object and then the object into the controls; saving takes values from the controls and the
 * object, writes the file and closes the form. Only Gerenciador's form creates m_logica, so code
 * that uses it must stay out of Pervista's path.
 */
#include "foundation/ParametrizaNFCe.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QStyle>
#include <QToolButton>

#include "foundation/ColorButton.h"
#include "foundation/Data_Modulo1.h"
#include "foundation/FuncConfiguracao.h"
#include "foundation/FuncEmbaralhador.h"
#include "foundation/FuncIdentificadores.h"
#include "foundation/ObjetoIni.h"
#include "foundation/SelecionaCertificado.h"
#include "foundation/Fundo.h"
#include "platform/rtl/Dialogs.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/ControlEvents.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/GuardedApplication.h"

using namespace Qt::StringLiterals;
using TFuncGerais::Programa;

// Points to the form while Abre runs it, and is null otherwise.
TParametriza_NFCe *Parametriza_NFCe = nullptr;

namespace {

const QString kTitulo = u" Parametriza NFCe"_s;
const QString kGravado = u"Arquivo de Configuração Local Gravado!"_s;
const QString kTituloGravado = u"Configurações Gerais"_s;

constexpr int kAlturaCampo = 22;
constexpr int kAlturaRotulo = 16;

// Turns a missing configuration object into an exception, which the guarded handlers can stop,
// instead of a null dereference.
TObjetoIni &objeto()
{
    if (!ClObjetoIni)
        throw std::logic_error("ClObjetoIni não criado");
    return *ClObjetoIni;
}

// A coded value of the configuration as a list index; text that is not a
// whole number raises, as the form's fill does.
int indice(const QString &valor)
{
    return rtl::StrToInt(valor);
}

// The program folder as the folder chooser opens it: without a final separator.
QString pastaDoPrograma()
{
    // The size test keeps a bare root: "/opt/app/" becomes "/opt/app", while "/" stays "/".
    QString pasta = rtl::programFolder();
    while (pasta.size() > 1 && pasta.endsWith(u'/'))
        pasta.chop(1);
    return pasta;
}

// Keeps the order of VetUF, because the list's index is the value of xUF_Destino: "18" must select
// RJ.
QStringList estados()
{
    QStringList result;
    for (const QString &uf : TFuncGerais::VetUF)
        result << uf;
    return result;
}

} // namespace

void TParametriza_NFCe::Abre(Programa programa, QWidget *owner)
{
    // The global is cleared before the unique_ptr deletes the form. If exec throws, that line is
    // skipped and the destructor clears it instead, so the pointer never outlives the form.
    std::unique_ptr<TParametriza_NFCe> form(new TParametriza_NFCe(programa, owner));
    Parametriza_NFCe = form.get();
    form->exec();
    Parametriza_NFCe = nullptr;
}

TParametriza_NFCe::TParametriza_NFCe(Programa programa, QWidget *owner)
    : TFormBase(owner)
    , m_programa(programa)
{
    setWindowTitle(kTitulo);
    if (m_programa == Programa::Gerenciador)
        montaGerenciador();
    else
        montaPervista();
    // Must follow the building of the controls, since it fills them by name.
    FormCreate();
}

TParametriza_NFCe::~TParametriza_NFCe()
{
    // Compares first, so that destroying one form cannot clear the pointer to another.
    if (Parametriza_NFCe == this)
        Parametriza_NFCe = nullptr;
}

QLabel *TParametriza_NFCe::rotulo(const char *nome, const QString &texto, int x, int y)
{
    auto *label = new QLabel(texto, this);
    label->setObjectName(QLatin1String(nome));
    label->move(x, y);
    label->adjustSize();
    return label;
}

// The y given is the top of the label, and the box starts 16 pixels lower: y = 20 puts a 22-pixel
// box at 36 to 58. Rows 44 pixels apart therefore leave 6 free. An empty texto creates no label,
// though the box keeps the same offset.
vcl::Edit *TParametriza_NFCe::campo(
    const char *nome, const QString &texto, int x, int y, int largura, int limite)
{
    if (!texto.isEmpty())
        rotulo(QByteArray("lbl_" + QByteArray(nome)).constData(), texto, x, y);
    auto *edit = new vcl::Edit(this);
    edit->setObjectName(QLatin1String(nome));
    edit->setGeometry(x, y + kAlturaRotulo, largura, kAlturaCampo);
    edit->setTypingLimit(limite);
    return edit;
}

QComboBox *TParametriza_NFCe::lista(
    const char *nome, const QString &texto, int x, int y, int largura, const QStringList &itens)
{
    // The temporary name lives until the call ends, which is long enough because rotulo copies it
    // into the object name.
    rotulo(QByteArray("lbl_" + QByteArray(nome)).constData(), texto, x, y);
    auto *combo = new QComboBox(this);
    combo->setObjectName(QLatin1String(nome));
    combo->setGeometry(x, y + kAlturaRotulo, largura, kAlturaCampo);
    combo->addItems(itens);
    combo->setCurrentIndex(0);
    return combo;
}

TColorButton *TParametriza_NFCe::botao(const char *nome, const QString &texto, int x, int y, int largura)
{
    auto *button = new TColorButton(texto, this);
    button->setObjectName(QLatin1String(nome));
    button->setGeometry(x, y, largura, 32);
    button->SetBackColor(QColor(189, 215, 213));
    button->SetForeColor(QColor(73, 118, 114));
    button->SetHoverColor(QColor(252, 251, 194));
    return button;
}

QToolButton *TParametriza_NFCe::botaoPasta(const char *nome, int x, int y)
{
    auto *button = new QToolButton(this);
    button->setObjectName(QLatin1String(nome));
    button->setGeometry(x, y, 28, kAlturaCampo + 2);
    button->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    return button;
}

// A handler's error ends it and is shown, as the programs' event loop does;
// a test's plain application has no such guard.
void TParametriza_NFCe::conecta(QWidget *controle, void (TParametriza_NFCe::*handler)())
{
    auto run = [this, handler] {
        vcl::deliverGuarded([&] {
            (this->*handler)();
            return true;
        });
    };
    // Any control that is not a button is passed over silently, and its handler would never run.
    if (auto *button = qobject_cast<QAbstractButton *>(controle))
        connect(button, &QAbstractButton::clicked, this, run);
}

// The folders, one row each from y on, typed only through their buttons:
// Gerenciador's form has the schema folder too.
void TParametriza_NFCe::pastas(int y)
{
    // The button names do not tell the folder: btnCertificado chooses Leitura and btnXMLS chooses
    // Gravacao. The schema row must stay last, because Pervista leaves it out by taking only the
    // first two.
    const struct
    {
        const char *campo;
        const char *botao;
        QString rotulo;
        int limite;
        void (TParametriza_NFCe::*handler)();
    } linhas[] = {
        { "edtLeitura", "btnCertificado", u"Pasta de Leitura"_s, 100,
            &TParametriza_NFCe::btnCertificadoClick },
        { "edtGravacao", "btnXMLS", u"Pasta Gravação"_s, 100, &TParametriza_NFCe::btnXMLSClick },
        { "edtSchemas", "btnSchemas", u"Pasta Schemas"_s, 80, &TParametriza_NFCe::btnSchemasClick },
    };
    const int quantas = m_programa == Programa::Gerenciador ? 3 : 2;
    // From y = 460 the rows start at 460, 504 and 548. A button is 24 pixels high and starts at y
    // + 15, which centres it on the 22-pixel box at y + 16. The boxes are disabled, so their text
    // changes only from code.
    for (int i = 0; i < quantas; ++i, y += 44) {
        campo(linhas[i].campo, linhas[i].rotulo, 20, y, 500, linhas[i].limite)->setEnabled(false);
        conecta(botaoPasta(linhas[i].botao, 526, y + 15), linhas[i].handler);
    }
}

void TParametriza_NFCe::montaGerenciador()
{
    resize(860, 600);
    colocaFundo(this);
    const QStringList ambientes { u"1-Produção"_s, u"2-Homologação"_s };

    // The database server.
    campo("edtIpServidor", u"IP Servidor"_s, 20, 20, 220, 15);
    campo("edtDatabase", u"Nome do Banco"_s, 20, 64, 220, 15);
    campo("edtUsuarioBanco", u"Nome do Usuário"_s, 20, 108, 220, 15);
    campo("edtSenhaBanco", u"Senha"_s, 20, 152, 220, 22)->setPasswordChar(u'*');
    conecta(botao("ColorButton2", u"Testa Conexão c/ Banco"_s, 20, 200, 220),
        &TParametriza_NFCe::ColorButton2Click);
    // Hidden but still in use: MontaTela puts ServWeb in it and ColorButton1Click reads it back,
    // so removing the box would break saving. The label has to be hidden separately, by its
    // derived name.
    vcl::Edit *web = campo("edtWebService", u"Endereço Web Service"_s, 20, 244, 220, 80);
    web->hide();
    findChild<QLabel *>(u"lbl_edtWebService"_s)->hide();

    // The NF-e component's settings.
    QComboBox *ambiente = lista("cmbAmbiente2", u"Ambiente NFCe"_s, 290, 20, 170, ambientes);
    bindKeyDown(ambiente, &TFormBase::keydown2);
    QComboBox *uf = lista("cmbUF_Destino", u"Selecione a UF"_s, 290, 64, 80, estados());
    vcl::setOnKeyDown(uf, [this](QObject *, int &key, Qt::KeyboardModifiers shift) {
        // Lets through only keys that stand for a character, together with Enter, Backspace and
        // Escape. Arrows and function keys have Qt codes above Key_ydiaeresis and fall outside the
        // range; Ctrl and Meta combinations are excluded as well.
        const bool caractere = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Backspace
            || key == Qt::Key_Escape
            || (key >= Qt::Key_Space && key <= Qt::Key_ydiaeresis
                && !(shift & (Qt::ControlModifier | Qt::MetaModifier)));
        if (caractere)
            cmbUF_DestinoKeyPress();
    });
    // These lists must keep the enumeration's order without gaps, because the configuration stores
    // the position and AtualizaSSLLibsCombo uses the enumeration's number as the index.
    lista("cbFormaEmissao", u"Tipo Emissão"_s, 290, 108, 170, nfe::nomesEnumeracao<TpcnTipoEmissao>());
    lista("cbModeloDF", u"Modelo"_s, 290, 152, 170, nfe::nomesEnumeracao<TpcnModeloDF>());
    lista("cbVersaoDF", u"Versão"_s, 290, 196, 170, nfe::nomesEnumeracao<TpcnVersaoDF>());
    vcl::Edit *idCsc = campo("edtIdSCS", u"IdCSC"_s, 290, 240, 80, 6);
    idCsc->setNumbersOnly(true);
    bindExit(idCsc, &TFormBase::RotZer);
    campo("edtCSC", u"CSC"_s, 290, 284, 270, 36);
    campo("edt_Time_Out", u"Time Out"_s, 480, 20, 80, 4);
    campo("edtAguardar", u"Aguardar"_s, 480, 64, 80, 4);
    campo("edtTentativas", u"Tentativas"_s, 480, 108, 80, 4);
    campo("edtIntervalo", u"Intervalo"_s, 480, 152, 80, 4);

    // The back-ends, as the component has them.
    lista("cbSSLLib", u"SSLLib"_s, 600, 20, 230, nfe::nomesEnumeracao<TSSLLib>())->setEnabled(false);
    lista("cbCryptLib", u"CryptLib"_s, 600, 64, 230, nfe::nomesEnumeracao<TSSLCryptLib>())->setEnabled(false);
    lista("cbHttpLib", u"HttpLib"_s, 600, 108, 230, nfe::nomesEnumeracao<TSSLHttpLib>())->setEnabled(false);
    lista("cbXmlSignLib", u"XmlSignLib"_s, 600, 152, 230, nfe::nomesEnumeracao<TSSLXmlSignLib>())
        ->setEnabled(false);
    lista("cbSSLType", u"SSL Type"_s, 600, 196, 230, nfe::nomesEnumeracao<TSSLType>());

    // The certificate.
    campo("edtRazaoSocial2", QString(), 20, 330, 540, 4);
    campo("edtRash", u"Hash"_s, 20, 372, 120, 4);
    campo("edtSerie", u"Número de Série"_s, 160, 372, 250, 4);
    campo("edtValidade", u"Validade Certificado"_s, 430, 372, 130, 4);
    vcl::Edit *cnpj = campo("edtCNPJ2", u"CNPJ"_s, 20, 416, 160, 4);
    // textEdited fires for the user's typing but not for setText. With textChanged, the setText
    // inside edtCNPJ2Change would call the handler again, and each fill by MontaTela would write
    // back to the object.
    connect(cnpj, &QLineEdit::textEdited, this, [this] {
        vcl::deliverGuarded([&] {
            edtCNPJ2Change();
            return true;
        });
    });
    campo("edtPastaCertificado2", u"Pasta Certificado"_s, 200, 416, 360, 80);
    conecta(botao("Color_AcessoCertificado", u"Seleciona Certificado"_s, 600, 346, 230),
        &TParametriza_NFCe::Color_AcessoCertificadoClick);

    pastas(460);

    conecta(botao("Color_Status", u"Testa WebService Receita"_s, 600, 430, 230),
        &TParametriza_NFCe::Color_StatusClick);
    conecta(botao("ColorButton1", u"Grava Parametrização"_s, 600, 540, 230),
        &TParametriza_NFCe::ColorButton1Click);

    m_logica = std::make_unique<TParametrizacaoNFCe>();
    // The component's certificate list is this program's own dialog over the store.
    m_logica->ACBrNFe1.SSL.Seletor = [this](const QList<nfe::CertificadoInfo> &) {
        // The list handed in is ignored; the dialog works on the component's certificate store,
        // with this form as its parent.
        return TSeleciona_Certificado::Escolhe(m_logica->ACBrNFe1.SSL.repositorio(), this);
    };
}

void TParametriza_NFCe::montaPervista()
{
    resize(600, 170);
    colocaFundo(this);
    pastas(20);
    conecta(botao("ColorButton1", u"Grava Parametrização"_s, 370, 120, 210),
        &TParametriza_NFCe::ColorButton1Click);
}

void TParametriza_NFCe::FormCreate()
{
    TFormBase::FormCreate(this);
    // The steps depend on their order: the file fills the object, the object fills the controls,
    // and only then is the component set up. An error ends the sequence, so a bad number met in
    // MontaTela also leaves the database boxes empty.
    vcl::deliverGuarded([this] {
        TFuncGerais::LeIniFile(u"TODOS"_s, u"INI"_s, m_programa);
        MontaTela();
        // Pervista stops here because it has neither m_logica nor the controls used below.
        if (m_programa == Programa::Pervista)
            return true;
        TObjetoIni &o = objeto();
        m_logica->ConfiguracaoNFCe();
        findChild<vcl::Edit *>(u"edtIpServidor"_s)->setText(o.BancoEndereco);
        findChild<vcl::Edit *>(u"edtDatabase"_s)->setText(o.BancoNome);
        findChild<vcl::Edit *>(u"edtUsuarioBanco"_s)->setText(o.BancoUsuario);
        findChild<vcl::Edit *>(u"edtSenhaBanco"_s)->setText(o.BancoSenha);
        m_logica->Parametriza();
        if (DataModulo1)
            DataModulo1->ParametrizaServidor();
        // The store's CNPJ stays as the file has it; only a choice of
        // certificate replaces it.
        const QString aviso = m_logica->AvisoCertificado();
        if (!aviso.isEmpty())
            Mensagem(aviso, u"Certificado Digital"_s);
        // Replaces the library choices MontaTela took from the file with the ones the component
        // now holds.
        AtualizaSSLLibsCombo();
        return true;
    });
}

void TParametriza_NFCe::MontaTela()
{
    TObjetoIni &o = objeto();
    auto edit = [this](const char *nome) { return findChild<vcl::Edit *>(QLatin1String(nome)); };
    auto combo = [this](const char *nome) { return findChild<QComboBox *>(QLatin1String(nome)); };
    // Pervista's form has only these two boxes; going further would dereference null results of
    // findChild.
    if (m_programa == Programa::Pervista) {
        edit("edtGravacao")->setText(o.Gravacao);
        edit("edtLeitura")->setText(o.Leitura);
        return;
    }
    edit("edtWebService")->setText(o.ServWeb);
    edit("edt_Time_Out")->setText(o.xTime_Out);
    edit("edtAguardar")->setText(o.xAguardar);
    edit("edtTentativas")->setText(o.xTentativas);
    edit("edtIntervalo")->setText(o.xIntervalo);
    combo("cmbUF_Destino")->setCurrentIndex(indice(o.xUF_Destino));
    // Emit_Estado is worked out anew at each fill. An index outside 0 to 26 raises here, and
    // everything below stays unfilled.
    o.Emit_Estado = TFuncGerais::EstadoUF(o.xUF_Destino);
    const std::pair<const char *, const QString *> listas[] = {
        { "cbFormaEmissao", &o.xFormaEmissao },
        { "cbModeloDF", &o.xModeloDF },
        { "cbVersaoDF", &o.xVersaoDF },
        { "cbSSLLib", &o.xSSLLib },
        { "cbCryptLib", &o.xCryptLib },
        { "cbHttpLib", &o.xHttpLib },
        { "cbXmlSignLib", &o.xXmlSignLib },
        { "cbSSLType", &o.xSSLType },
    };
    // A text that is not a whole number raises and ends the fill, so a blank xModeloDF would also
    // leave the certificate, CNPJ and folder boxes as they were.
    for (const auto &[nome, valor] : listas)
        combo(nome)->setCurrentIndex(indice(*valor));
    edit("edtSerie")->setText(o.xNumSerieCert);
    // The stored value is the list's index, not the digit in its text: "0" shows "1-Produção" and
    // "1" shows "2-Homologação".
    combo("cmbAmbiente2")->setCurrentIndex(indice(o.TipoAbiente));
    edit("edtIdSCS")->setText(o.xIdCSC);
    edit("edtCSC")->setText(o.xCSC);
    edit("edtCNPJ2")->setText(TFuncGerais::mascaraCNPJ(o.Emit_Cnpj));
    edit("edtGravacao")->setText(o.Gravacao);
    edit("edtLeitura")->setText(o.Leitura);
    edit("edtSchemas")->setText(o.Pasta_Schemas);
}

void TParametriza_NFCe::MontaObjeto()
{
    TObjetoIni &o = objeto();
    o.Leitura = findChild<vcl::Edit *>(u"edtLeitura"_s)->text();
    o.Gravacao = findChild<vcl::Edit *>(u"edtGravacao"_s)->text();
    o.xIdCSC = findChild<vcl::Edit *>(u"edtIdSCS"_s)->text();
    o.xCSC = findChild<vcl::Edit *>(u"edtCSC"_s)->text();
}

void TParametriza_NFCe::AtualizaSSLLibsCombo()
{
    // Pervista has no component and none of these lists.
    if (!m_logica)
        return;
    const TGeralConf &geral = m_logica->ACBrNFe1.Configuracoes.Geral;
    findChild<QComboBox *>(u"cbSSLLib"_s)->setCurrentIndex(int(geral.SSLLib));
    findChild<QComboBox *>(u"cbCryptLib"_s)->setCurrentIndex(int(geral.SSLCryptLib));
    findChild<QComboBox *>(u"cbHttpLib"_s)->setCurrentIndex(int(geral.SSLHttpLib));
    findChild<QComboBox *>(u"cbXmlSignLib"_s)->setCurrentIndex(int(geral.SSLXmlSignLib));
    // The SSL type can be chosen only with the WinHttp or OpenSSL HTTP library.
    findChild<QComboBox *>(u"cbSSLType"_s)
        ->setEnabled(geral.SSLHttpLib == httpWinHttp || geral.SSLHttpLib == httpOpenSSL);
}

// Changes the box and the given member of the object together, so the two agree before anything is
// saved. The choice reaches the file only through ColorButton1Click, which also adds the final
// separator. A cancelled dialog returns an empty text and changes neither.
void TParametriza_NFCe::escolhePasta(
    vcl::Edit *campo, QString TObjetoIni::*propriedade, const QString &titulo)
{
    const QString pasta = rtl::dialogs().chooseFolder(titulo, pastaDoPrograma());
    if (pasta.isEmpty())
        return;
    campo->setText(pasta);
    objeto().*propriedade = campo->text();
}

void TParametriza_NFCe::btnCertificadoClick()
{
    escolhePasta(findChild<vcl::Edit *>(u"edtLeitura"_s), &TObjetoIni::Leitura, u"Pasta de Leitura"_s);
}

void TParametriza_NFCe::btnXMLSClick()
{
    escolhePasta(findChild<vcl::Edit *>(u"edtGravacao"_s), &TObjetoIni::Gravacao, u"Pasta Gravação"_s);
}

void TParametriza_NFCe::btnSchemasClick()
{
    escolhePasta(findChild<vcl::Edit *>(u"edtSchemas"_s), &TObjetoIni::Pasta_Schemas, u"Pasta Schemas"_s);
}

void TParametriza_NFCe::cmbUF_DestinoKeyPress()
{
    const QString uf = findChild<QComboBox *>(u"cmbUF_Destino"_s)->currentText();
    if (ClObjetoIni && !uf.isEmpty())
        ClObjetoIni->Emit_Estado = uf;
}

void TParametriza_NFCe::edtCNPJ2Change()
{
    TObjetoIni &o = objeto();
    vcl::Edit *cnpj = findChild<vcl::Edit *>(u"edtCNPJ2"_s);
    // The object gets the text stripped by So_NumerosT and the box gets it back masked, so both
    // follow every keystroke. setText also moves the cursor to the end of the box.
    o.Emit_Cnpj = TFuncGerais::So_NumerosT(cnpj->text());
    cnpj->setText(TFuncGerais::mascaraCNPJ(o.Emit_Cnpj));
}

void TParametriza_NFCe::Color_AcessoCertificadoClick()
{
    const std::optional<TParametrizacaoNFCe::TCertificado> escolhido = m_logica->SelecionaCertificado();
    // Without a choice, the fields of the earlier certificate stay.
    if (!escolhido)
        return;
    findChild<vcl::Edit *>(u"edtSerie"_s)->setText(escolhido->NumeroSerie);
    findChild<vcl::Edit *>(u"edtValidade"_s)->setText(escolhido->Validade);
    findChild<vcl::Edit *>(u"edtRazaoSocial2"_s)->setText(escolhido->RazaoSocial);
    // Read from the object and not from the chosen certificate, so the box shows the value that a
    // save would write.
    findChild<vcl::Edit *>(u"edtCNPJ2"_s)->setText(TFuncGerais::mascaraCNPJ(objeto().Emit_Cnpj));
}

void TParametriza_NFCe::Color_StatusClick()
{
    m_logica->TestaStatusServico();
}

void TParametriza_NFCe::ColorButton2Click()
{
    // Passes on what is in the boxes at this moment, so a connection can be tried before it is
    // saved.
    m_logica->TestaConexaoBanco(findChild<vcl::Edit *>(u"edtIpServidor"_s)->text(),
        findChild<vcl::Edit *>(u"edtDatabase"_s)->text(),
        findChild<vcl::Edit *>(u"edtUsuarioBanco"_s)->text(),
        findChild<vcl::Edit *>(u"edtSenhaBanco"_s)->text());
}

void TParametriza_NFCe::ColorButton1Click()
{
    TObjetoIni &o = objeto();
    if (m_programa == Programa::Pervista) {
        // Loses no input: the folder boxes are disabled, and escolhePasta has already stored each
        // choice in the object.
        MontaTela();
        o.Leitura = TFuncGerais::PastaComSeparador(o.Leitura);
        o.Gravacao = TFuncGerais::PastaComSeparador(o.Gravacao);
        TFuncGerais::GravaIniFile(u"TODOS"_s, m_programa);
        Mensagem(kGravado, kTituloGravado);
        accept();
        return;
    }

    vcl::Edit *senha = findChild<vcl::Edit *>(u"edtSenhaBanco"_s);
    // Checked before the object is touched, so a refused password leaves object and file unchanged
    // and the form open. The text is trimmed just as it is when stored below.
    const QString recusa = TFuncGerais::RecusaSenhaBanco(rtl::Trim(senha->text()));
    if (!recusa.isEmpty()) {
        Mensagem(recusa, kTituloGravado);
        senha->setFocus();
        return;
    }
    o.BancoEndereco = rtl::Trim(findChild<vcl::Edit *>(u"edtIpServidor"_s)->text());
    o.BancoNome = rtl::Trim(findChild<vcl::Edit *>(u"edtDatabase"_s)->text());
    o.BancoUsuario = rtl::Trim(findChild<vcl::Edit *>(u"edtUsuarioBanco"_s)->text());
    o.BancoSenha = rtl::Trim(senha->text());
    o.xFormaEmissao = QString::number(findChild<QComboBox *>(u"cbFormaEmissao"_s)->currentIndex());
    o.xVersaoDF = QString::number(findChild<QComboBox *>(u"cbVersaoDF"_s)->currentIndex());
    o.ServWeb = findChild<vcl::Edit *>(u"edtWebService"_s)->text();
    // The folders come from the object, where the choosers put them, and not from the boxes.
    o.Leitura = TFuncGerais::PastaComSeparador(o.Leitura);
    o.Gravacao = TFuncGerais::PastaComSeparador(o.Gravacao);
    o.Pasta_Schemas = TFuncGerais::PastaComSeparador(o.Pasta_Schemas);
    o.xIdCSC = findChild<vcl::Edit *>(u"edtIdSCS"_s)->text();
    o.xCSC = findChild<vcl::Edit *>(u"edtCSC"_s)->text();
    TFuncGerais::GravaIniFile(u"TODOS"_s, m_programa);
    // Copies the two folders back from the boxes, which may lack the final separator just added.
    // The file is already written by then, and the read below restores the separated form in
    // memory.
    MontaObjeto();
    MontaTela();
    Mensagem(kGravado, kTituloGravado);
    // The object again as the file says: plain password, final separators,
    // the recomputed save folders, layout version and state.
    TFuncGerais::LeIniFile(u"TODOS"_s, u"INI"_s, m_programa);
    // Reached only when the steps before it raised nothing; after an error the form stays open.
    accept();
}
