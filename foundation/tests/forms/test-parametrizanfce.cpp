// The parameters form of both programs, driven offscreen by object name: its
// layout, what it shows of the configuration, its buttons (folders,
// certificate, database test, status test) and the file its save writes.
#include "foundation/ParametrizaNFCe.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

#include "foundation/Data_Modulo1.h"
#include "foundation/FuncConfiguracao.h"
#include "foundation/FuncEmbaralhador.h"
#include "foundation/ObjetoIni.h"
#include "foundation/SelecionaCertificado.h"
#include "foundation/TabelasEmbaralhador.h"
#include "platform/nfe/CertificateStore.h"
#include "platform/nfe/tests/NfeTestSupport.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/IniFile.h"
#include "platform/vcl/Edit.h"
#include "platform/win/Ping.h"
#include "testing/dialogs/RecordingDialogs.h"
#include "testing/pgcluster/PgCluster.h"
#include "testing/pki/TestPki.h"
#include "testing/sefaz-sim/SefazSim.h"

using namespace Qt::StringLiterals;
using TFuncGerais::Programa;

// GoogleTest finds PrintTo through the namespace of its argument, and QString lives in the global
// one, so this must stay outside the anonymous namespace. It makes a failed comparison print the
// text itself.
void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Builds both the file planted before a test and the one expected after a save, so the two follow
// the same rules: CRLF after each line, the last included, and one Latin-1 byte per character.
QByteArray crlf(const QStringList &linhas)
{
    return (linhas.join(u"\r\n"_s) + u"\r\n"_s).toLatin1();
}

// Runs act on the modal dialog that the next click opens, inside its own loop.
void quandoModal(std::function<void(QWidget *)> act)
{
    // The click that opens a modal dialog does not return until the dialog closes, so this has to
    // be called before the click. The zero timer then fires from the dialog's own event loop. act
    // must close the dialog or the test hangs; with no modal dialog open it does nothing.
    QTimer::singleShot(0, [act] {
        if (QWidget *modal = QApplication::activeModalWidget())
            act(modal);
    });
}

// Gives each test its own program folder, a reachable PostgreSQL database, a store holding one
// certificate and a fresh configuration object. The form reaches part of this through process-wide
// globals, so two of these tests cannot run at once in one process.
class Parametriza : public ::testing::Test
{
protected:
    // A failed ASSERT here skips the test body, but TearDown still runs, so whatever TearDown
    // releases must tolerate a setup that stopped halfway.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Ends in a slash, and the tests rely on it: they append file and folder names to m_pf
        // directly.
        m_pf = m_dir.filePath(u"prog"_s) + u'/';
        ASSERT_TRUE(QDir().mkpath(m_pf));
        rtl::setProgramFolder(m_pf);
        rtl::Clock::setFixed(QDateTime(QDate(2026, 12, 21), QTime(10, 0)));
        // Comes before any call of configuracao(), which scrambles the database password with
        // EncryptSTR2.
        TFuncGerais::AtribuiTabelasConfiguracao();
        m_info = PgCluster::connectionInfo();
        ASSERT_TRUE(m_info.ok) << m_info.error.toStdString();
        // /bin/true exits with success whatever its arguments, so the address check behind the
        // database button passes without network traffic.
        win::setPingProgram(u"/bin/true"_s);
        m_objeto = std::make_unique<TObjetoIni>();
        // The global only borrows the object; m_objeto owns it. o() reads the same object, which
        // is how the tests see what the form changed.
        ClObjetoIni = m_objeto.get();
        DataModulo1 = new TDataModulo1;
        const TestPki &pki = TestPki::shared();
        // The CertificateStore is a temporary that is gone after this statement. The form can
        // therefore only find the certificate through the Certificados folder under the program
        // folder.
        nfe::CertificateStore(m_pf + u"Certificados"_s).importPkcs12(pki.storePfx, [&] {
            return std::optional<QByteArray>(pki.storePassword.toUtf8());
        });
    }

    void TearDown() override
    {
        // The form goes first, while the data module and the configuration object it works with
        // still exist.
        m_form.reset();
        delete DataModulo1;
        DataModulo1 = nullptr;
        // Only the borrowed pointer is cleared. The object itself goes with m_objeto when the
        // fixture is destroyed, and the next SetUp points the global at a new one.
        ClObjetoIni = nullptr;
        win::setPingProgram({});
        rtl::Clock::reset();
        rtl::setProgramFolder({});
    }

    QString arquivo() const { return m_pf + u"Config_Corvane.Ini"_s; }

    // Gerenciador's file as the store has it before the technician opens the form.
    QStringList configuracao(const QString &serie) const
    {
        // The reading folder is written with backslashes and the recording folder with slashes;
        // the form must show both with slashes. Keys left out on purpose, such as TimeOut,
        // Tentativas and Pasta_Schemas, let the tests see the defaults. List settings are
        // zero-based positions: UF_Destino=18 is RJ. Some tests replace a line by its exact text,
        // so changing HttpLib=3 or UF_Destino=18 here breaks them.
        return { u"[SERVIDORLOCAL]"_s, u"Leitura=\\\\servidor\\leitura\\"_s,
            u"Gravacao=//servidor/gravacao/"_s, u"[SERVIDOR]"_s, u"IpServidor="_s + m_info.host,
            u"BancoNome="_s + m_info.database, u"BancoUsuario="_s + m_info.user,
            u"BancoSenha="_s + TFuncGerais::EncryptSTR2(m_info.password, 16),
            u"BancoPorta="_s + QString::number(m_info.port), u"[NFCe]"_s, u"TipoAbiente=1"_s,
            u"UF_Destino=18"_s, u"FormaEmissao=0"_s, u"VersaoDF=3"_s, u"HttpLib=3"_s, u"SSLType=5"_s,
            u"NumSerieCertificado="_s + serie, u"IdCSC=000001"_s, u"CSC=CSC-ANTIGO"_s, u"[EMITENTE]"_s,
            u"Emit_Cnpj=123"_s, u"[SERVIDORWEB]"_s, u"ServWeb=https://web.loja"_s, u"[EMAIL]"_s,
            u"Email_SMTP=smtp.loja"_s };
    }

    // The file has to be in place before the form is built, because opening is what reads it. A
    // second call in one test replaces the form, so references and widget pointers from the
    // earlier call are dead afterwards.
    TParametriza_NFCe &abre(Programa programa, const QStringList &linhas)
    {
        // EXPECT rather than ASSERT, since an ASSERT cannot leave a function that returns a value.
        EXPECT_TRUE(nfetest::writeFile(arquivo(), crlf(linhas)));
        m_form = std::make_unique<TParametriza_NFCe>(programa, nullptr);
        m_form->show();
        // Focus and key tests need an active window. The wait that follows ignores its result, so
        // a window that never becomes active shows up later as a failed focus check.
        m_form->activateWindow();
        (void)QTest::qWaitForWindowActive(m_form.get());
        return *m_form;
    }

    // Finds a widget by object name and type, so the names in these tests are a contract with the
    // form. A missing widget is reported here but null is still returned; the table tests
    // therefore assert again before they use it.
    template <class T = vcl::Edit> T *get(const char *nome) const
    {
        T *w = m_form->findChild<T *>(QLatin1String(nome));
        EXPECT_NE(w, nullptr) << nome;
        return w;
    }
    QComboBox *lista(const char *nome) const { return get<QComboBox>(nome); }
    // Goes through a real mouse event instead of calling the handler, so the button's enabled
    // state and signal wiring count too. It returns after the handler has finished, with any modal
    // dialog closed.
    void clica(const char *nome) { QTest::mouseClick(get<QAbstractButton>(nome), Qt::LeftButton); }

    TObjetoIni &o() { return *m_objeto; }

    QTemporaryDir m_dir;
    QString m_pf;
    PgClusterInfo m_info;
    std::unique_ptr<TObjetoIni> m_objeto;
    // Declared after m_objeto, so even without TearDown's reset the form would be destroyed before
    // the object it edits.
    std::unique_ptr<TParametriza_NFCe> m_form;
    // Takes the place of the message, folder, file and password dialogs. shown keeps them in the
    // order they came up, and answers are consumed from queued lists; with no answer left, a
    // dialog counts as cancelled.
    RecordingDialogs m_dialogos;
};

} // namespace

TEST_F(Parametriza, GerenciadorsFormShowsTheFileWithItsLabelsListsAndLimits)
{
    TParametriza_NFCe &f = abre(Programa::Gerenciador, configuracao(TestPki::shared().storeSerialHex));
    EXPECT_EQ(f.windowTitle(), u" Parametriza NFCe"_s);
    // The serial in the file is that of the certificate in the store, so opening has nothing to
    // complain about. The test without a certificate expects one message at this same point.
    EXPECT_TRUE(m_dialogos.shown.isEmpty()) << m_dialogos.texts().join(u" | "_s).toStdString();

    const struct
    {
        const char *nome;
        const char *rotulo; // nullptr: no label
        int limite;
        // nullptr skips the comparison in the loop because the value depends on the run, such as a
        // path or the database address. An empty string is different: it demands an empty field.
        const char *texto;
        bool habilitado;
    } campos[] = {
        { "edtAguardar", "Aguardar", 4, "2000", true },
        { "edtIdSCS", "IdCSC", 6, "000001", true },
        { "edtCSC", "CSC", 36, "CSC-ANTIGO", true },
        { "edtRazaoSocial2", nullptr, 4, "", true },
        { "edtRash", "Hash", 4, "", true },
        { "edtSerie", "Número de Série", 4, nullptr, true },
        { "edtValidade", "Validade Certificado", 4, "", true },
        { "edtCNPJ2", "CNPJ", 4, "00.000.000/0001-23", true },
        { "edtPastaCertificado2", "Pasta Certificado", 80, "", true },
        { "edtLeitura", "Pasta de Leitura", 100, "//servidor/leitura/", false },
        { "edtGravacao", "Pasta Gravação", 100, "//servidor/gravacao/", false },
        { "edtSchemas", "Pasta Schemas", 80, nullptr, false },
        { "edt_Time_Out", "Time Out", 4, "3500", true },
        { "edtTentativas", "Tentativas", 4, "3", true },
        { "edtIntervalo", "Intervalo", 4, "2500", true },
        { "edtIpServidor", "IP Servidor", 15, nullptr, true },
        { "edtDatabase", "Nome do Banco", 15, nullptr, true },
        { "edtUsuarioBanco", "Nome do Usuário", 15, nullptr, true },
        { "edtSenhaBanco", "Senha", 22, nullptr, true },
        { "edtWebService", "Endereço Web Service", 80, "https://web.loja", true },
    };
    for (const auto &c : campos) {
        SCOPED_TRACE(c.nome);
        vcl::Edit *e = get(c.nome);
        ASSERT_NE(e, nullptr);
        // The limit binds typing, not what the form puts in the field itself: edtCNPJ2 allows 4
        // characters and yet shows the 18 of a formatted CNPJ.
        EXPECT_EQ(e->typingLimit(), c.limite);
        if (c.texto) {
            // For the CNPJ, the file's 123 is padded to 14 digits, 00000000000123, and then
            // punctuated as 00.000.000/0001-23.
            EXPECT_EQ(e->text(), QString::fromUtf8(c.texto));
        }
        EXPECT_EQ(e->isEnabled(), c.habilitado);
        // Labels are tied to their fields by name alone: the field's object name with lbl_ in
        // front. edtRazaoSocial2 must have none.
        auto *rotulo = f.findChild<QLabel *>(u"lbl_"_s + QLatin1String(c.nome));
        if (c.rotulo)
            EXPECT_TRUE(rotulo && rotulo->text() == QString::fromUtf8(c.rotulo));
        else
            EXPECT_EQ(rotulo, nullptr);
    }
    EXPECT_EQ(get("edtSerie")->text(), TestPki::shared().storeSerialHex);
    // The file has no Pasta_Schemas, so this is the default below the program folder. It has no
    // final separator yet; the save is what adds one.
    EXPECT_EQ(get("edtSchemas")->text(), m_pf + u"Schemas"_s);
    EXPECT_EQ(get("edtIpServidor")->text(), m_info.host);
    // The file holds the scrambled password. Equality with the plain one shows that loading
    // reversed the scrambling.
    EXPECT_EQ(get("edtSenhaBanco")->text(), m_info.password);
    EXPECT_EQ(get("edtSenhaBanco")->echoMode(), QLineEdit::Password);
    // Qt takes the mask character from the widget style, so asking for asterisks pins the form's
    // own choice. The count also shows that no character was lost.
    EXPECT_EQ(get("edtSenhaBanco")->displayText(), QString(m_info.password.size(), u'*'));
    // Asked relative to the form, so the answer depends on the field being hidden and not on
    // whether the window is on screen.
    EXPECT_FALSE(get("edtWebService")->isVisibleTo(&f));
    EXPECT_FALSE(f.findChild<QLabel *>(u"lbl_edtWebService"_s)->isVisibleTo(&f));
    EXPECT_TRUE(get("edtIdSCS")->numbersOnly());

    const struct
    {
        const char *nome;
        const char *rotulo;
        int itens;
        const char *primeiro;
        // The item the file's zero-based number leads to: TipoAbiente=1 selects the second of two,
        // VersaoDF=3 the fourth of four and SSLType=5 the sixth of eight. ModeloDF is not in the
        // file, so moNFCe is the default.
        const char *atual;
        bool habilitada;
    } listas[] = {
        { "cmbAmbiente2", "Ambiente NFCe", 2, "1-Produção", "2-Homologação", true },
        { "cmbUF_Destino", "Selecione a UF", 27, "AC", "RJ", true },
        { "cbFormaEmissao", "Tipo Emissão", 9, "teNormal", "teNormal", true },
        { "cbModeloDF", "Modelo", 2, "moNFe", "moNFCe", true },
        { "cbVersaoDF", "Versão", 4, "ve200", "ve400", true },
        { "cbSSLLib", "SSLLib", 6, "libNone", "libCapicom", false },
        { "cbCryptLib", "CryptLib", 5, "cryNone", "cryCapicom", false },
        { "cbHttpLib", "HttpLib", 5, "httpNone", "httpOpenSSL", false },
        { "cbXmlSignLib", "XmlSignLib", 5, "xsNone", "xsMsXmlCapicom", false },
        // Open to a choice because the HTTP back-end is OpenSSL's.
        { "cbSSLType", "SSL Type", 8, "LT_all", "LT_TLSv1_2", true },
    };
    for (const auto &l : listas) {
        SCOPED_TRACE(l.nome);
        QComboBox *c = lista(l.nome);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->count(), l.itens);
        EXPECT_EQ(c->itemText(0), QString::fromUtf8(l.primeiro));
        EXPECT_EQ(c->currentText(), QString::fromUtf8(l.atual));
        EXPECT_EQ(c->isEnabled(), l.habilitada);
        EXPECT_FALSE(c->isEditable());
        EXPECT_EQ(
            f.findChild<QLabel *>(u"lbl_"_s + QLatin1String(l.nome))->text(), QString::fromUtf8(l.rotulo));
    }
    // The file stores positions, not names, so an item inserted or moved would change the meaning
    // of existing files. Checking the last item as well as the first and the count catches most
    // such shifts.
    EXPECT_EQ(lista("cbFormaEmissao")->itemText(8), u"teOffLine"_s);
    EXPECT_EQ(lista("cbSSLType")->itemText(7), u"LT_SSHv2"_s);
    EXPECT_EQ(lista("cmbUF_Destino")->itemText(26), u"TO"_s);

    // The environment list ignores typed characters and leaves on Right.
    QComboBox *ambiente = lista("cmbAmbiente2");
    ambiente->setFocus();
    // A combo box normally jumps to the item that begins with the typed character, which here
    // would be 1-Produção. The unchanged text shows that the list swallowed the key.
    QTest::keyClick(ambiente, Qt::Key_1);
    EXPECT_EQ(ambiente->currentText(), u"2-Homologação"_s);
    QTest::keyClick(ambiente, Qt::Key_Right);
    EXPECT_NE(QApplication::focusWidget(), ambiente);

    const struct
    {
        const char *nome;
        const char *texto;
    } botoes[] = {
        { "Color_AcessoCertificado", "Seleciona Certificado" },
        { "Color_Status", "Testa WebService Receita" },
        { "ColorButton1", "Grava Parametrização" },
        { "ColorButton2", "Testa Conexão c/ Banco" },
        { "btnCertificado", "" },
        { "btnXMLS", "" },
        { "btnSchemas", "" },
    };
    for (const auto &b : botoes) {
        SCOPED_TRACE(b.nome);
        auto *button = get<QAbstractButton>(b.nome);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), QString::fromUtf8(b.texto));
        // An empty caption marks the folder buttons, which must carry an icon so that something is
        // visible on them.
        if (!*b.texto) {
            EXPECT_FALSE(button->icon().isNull()) << "a folder button with a picture";
        }
    }

    // The object as the file has it, the CNPJ included; the database settings
    // reached the data module.
    EXPECT_EQ(o().Emit_Cnpj, u"123"_s);
    // The file has no state name. This one is derived from UF_Destino=18, the nineteenth item of
    // the state list.
    EXPECT_EQ(o().Emit_Estado, u"RJ"_s);
    EXPECT_EQ(pDatabaseEndereco, m_info.host);
    EXPECT_EQ(pPorta, m_info.port);
    EXPECT_EQ(DataModulo1->FDConnection1.hostName(), m_info.host);
}

// Without a certificate that can be loaded the form still opens whole, keeps
// the file's CNPJ and says that none is chosen.
TEST_F(Parametriza, FormOpensWholeWithoutACertificateAndSaysSo)
{
    // Two ways to have no certificate: no serial in the file, and a serial that matches nothing in
    // the store. Both must end in the same single message.
    for (const QString &serie : { QString(), u"0123456789ABCDEF"_s }) {
        SCOPED_TRACE(serie.toStdString());
        // Drops the message of the previous round, so that the count below belongs to this
        // opening.
        m_dialogos.clear();
        TParametriza_NFCe &f = abre(Programa::Gerenciador, configuracao(serie));
        ASSERT_EQ(m_dialogos.shown.size(), 1);
        EXPECT_TRUE(m_dialogos.shown[0].text.startsWith(u"Nenhum Certificado Digital escolhido"_s))
            << m_dialogos.shown[0].text.toStdString();
        EXPECT_EQ(m_dialogos.shown[0].caption, u"Certificado Digital"_s);
        EXPECT_EQ(o().Emit_Cnpj, u"123"_s);
        EXPECT_EQ(get("edtCNPJ2")->text(), u"00.000.000/0001-23"_s);
        // The last step of the opening ran: the TLS list follows the HTTP back-end.
        EXPECT_EQ(lista("cbHttpLib")->currentText(), u"httpOpenSSL"_s);
        EXPECT_TRUE(lista("cbSSLType")->isEnabled());
        f.close();
    }
}

TEST_F(Parametriza, SaveWritesEveryFieldAndTheObjectReadsTheFileAgain)
{
    const TestPki &pki = TestPki::shared();
    TParametriza_NFCe &f = abre(Programa::Gerenciador, configuracao(pki.storeSerialHex));
    m_dialogos.clear();

    // Types as a user would, so typing limits and filters apply, which setText could bypass. The
    // Backspace removes the selected old text before the new one goes in.
    const auto digita = [&](const char *nome, const QString &texto) {
        vcl::Edit *e = get(nome);
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, texto);
    };
    // The surrounding blanks are there to be trimmed: the file and the object must both end up
    // with 10.1.2.3.
    digita("edtIpServidor", u" 10.1.2.3 "_s);
    digita("edtDatabase", u"Loja"_s);
    digita("edtUsuarioBanco", u"gerente"_s);
    // Contains a space, a character the scrambler can keep, unlike the ones in the refusal test.
    digita("edtSenhaBanco", u"Nova Senha 9"_s);
    // A single digit must be saved padded to six places, 000007.
    digita("edtIdSCS", u"7"_s);
    digita("edtCSC", u"CSC-NOVO"_s);
    // Chosen with the mouse: stored by the save or, for the state, not at all.
    lista("cbFormaEmissao")->setCurrentIndex(8);
    // Position 0 is ve200, yet the file and the object are both expected to hold 3 after the save.
    lista("cbVersaoDF")->setCurrentIndex(0);
    // Position 24 is SP. The object and the file must stay on RJ and 18, because the choice is
    // taken by a key typed in the list, as the CNPJ and state test shows.
    lista("cmbUF_Destino")->setCurrentIndex(24);
    // Shown on the form but kept as the object has them: the file below still
    // says production 1, time-out 3500, three attempts, model 1 and TLS 1.2.
    digita("edt_Time_Out", u"9999"_s);
    digita("edtTentativas", u"9"_s);
    lista("cmbAmbiente2")->setCurrentIndex(0);
    lista("cbModeloDF")->setCurrentIndex(0);
    lista("cbSSLType")->setCurrentIndex(0);
    // One answer is used up per click, so the order here must match the three clicks that follow.
    // None ends in a separator; the save has to add it.
    m_dialogos.folderAnswers = { u"/srv/leitura"_s, u"/srv/gravacao"_s, u"/srv/schemas"_s };
    clica("btnCertificado");
    clica("btnXMLS");
    clica("btnSchemas");
    clica("ColorButton1");

    EXPECT_EQ(m_dialogos.texts().last(), u"Arquivo de Configuração Local Gravado!"_s);
    EXPECT_EQ(m_dialogos.shown.last().caption, u"Configurações Gerais"_s);
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_FALSE(f.isVisible());

    const QString xml = m_pf + u"XML/"_s;
    // The whole file is spelled out because order matters too. Keys that were already there keep
    // their place, missing ones are added at the end of their section, and the new sections CONFIG
    // and DANFE come last. Names such as TipoAbiente and XmlSignLig are compared letter by letter;
    // altering them would cut the program off from files already written. Settings with no value
    // are written as empty keys.
    const QStringList esperado { u"[SERVIDORLOCAL]"_s, u"Leitura=/srv/leitura/"_s,
        u"Gravacao=/srv/gravacao/"_s, u"[SERVIDOR]"_s, u"IpServidor=10.1.2.3"_s, u"BancoNome=Loja"_s,
        u"BancoUsuario=gerente"_s, u"BancoSenha="_s + TFuncGerais::EncryptSTR2(u"Nova Senha 9"_s, 16),
        u"BancoPorta="_s + QString::number(m_info.port), u"[NFCe]"_s, u"TipoAbiente=1"_s, u"UF_Destino=18"_s,
        u"FormaEmissao=8"_s, u"VersaoDF=3"_s, u"HttpLib=3"_s, u"SSLType=5"_s,
        u"NumSerieCertificado="_s + pki.storeSerialHex, u"IdCSC=000007"_s, u"CSC=CSC-NOVO"_s,
        u"Certificado="_s, u"Proxy_Host="_s, u"Proxy_Porta="_s, u"Proxy_Usuario="_s, u"Proxy_Senha="_s,
        u"Pasta_Schemas=/srv/schemas/"_s, u"Salva_XMLS="_s + xml,
        u"Salva_Contig="_s + xml + u"Contingencia/"_s, u"Salva_ContErr="_s + xml + u"ContingenciaErro/"_s,
        u"Salva_Aprov="_s + xml + u"Aprovados"_s, u"Salva_Cancel="_s + xml + u"Cancelados/"_s,
        u"Salva_Carta="_s + xml + u"Outros/"_s, u"Salva_Inutil="_s + xml + u"Outros/"_s,
        u"Salva_DPED="_s + xml + u"Outros/"_s, u"Salva_Evento="_s + xml + u"Outros/"_s, u"TimeOut=3500"_s,
        u"Aguardar=2000"_s, u"Tentativas=3"_s, u"Intervalo=2500"_s, u"ModeloDF=1"_s, u"SSLLib=2"_s,
        u"CryptLib=2"_s, u"XmlSignLig=3"_s, u"[EMITENTE]"_s, u"Emit_Cnpj=123"_s, u"[SERVIDORWEB]"_s,
        u"ServWeb=https://web.loja"_s, u"URL_API="_s, u"Chave_API="_s, u"CA_API="_s, u"[EMAIL]"_s,
        u"Email_SMTP=smtp.loja"_s, u"Email_PORTA="_s, u"Email_USUARIO="_s, u"Email_SENHA="_s,
        u"Email_ASSUNTO="_s, u"Email_MENSAGEM="_s, u"[CONFIG]"_s, u"VERSAOINI=01.00.001"_s, u"[DANFE]"_s,
        u"Danfe_Tipo=0"_s, u"Danfe_Logo="_s };
    // Latin-1 maps each byte to one character, so this is still a byte-for-byte comparison, line
    // ends included, but a failure prints as text.
    EXPECT_EQ(QString::fromLatin1(nfetest::readFile(arquivo())), QString::fromLatin1(crlf(esperado)));

    // After the save the object is what the file says.
    EXPECT_EQ(o().Leitura, u"/srv/leitura/"_s);
    EXPECT_EQ(o().Pasta_Schemas, u"/srv/schemas/"_s);
    // Plain in the object, scrambled in the file: the save must not leave the scrambled text
    // behind in memory.
    EXPECT_EQ(o().BancoSenha, u"Nova Senha 9"_s);
    EXPECT_EQ(o().BancoEndereco, u"10.1.2.3"_s);
    EXPECT_EQ(o().xFormaEmissao, u"8"_s);
    EXPECT_EQ(o().xVersaoDF, u"3"_s);
    EXPECT_EQ(o().xIdCSC, u"000007"_s);
    EXPECT_EQ(o().xUF_Destino, u"18"_s);
    EXPECT_EQ(o().Emit_Estado, u"RJ"_s);
}

// A password with a character the scrambler cannot keep is refused with the
// characters allowed; neither the file nor the object changes and the form
// stays open on the password.
TEST_F(Parametriza, SaveRefusesAPasswordTheFileCannotKeep)
{
    TParametriza_NFCe &f = abre(Programa::Gerenciador, configuracao(TestPki::shared().storeSerialHex));
    // Read after the opening, so a difference found later can only come from the refused save.
    const QByteArray antes = nfetest::readFile(arquivo());
    m_dialogos.clear();
    vcl::Edit *senha = get("edtSenhaBanco");
    senha->setFocus();
    senha->selectAll();
    // Typed over the selection. Only # and ! are refused here; the letters and digits are
    // accepted.
    QTest::keyClicks(senha, u"loja#2026!"_s);
    get("edtCSC")->setText(u"outro"_s);
    clica("ColorButton1");

    ASSERT_EQ(m_dialogos.shown.size(), 1);
    EXPECT_EQ(m_dialogos.shown[0].text, TFuncGerais::RecusaSenhaBanco(u"loja#2026!"_s));
    // The message names each refused character in quotes, in the order typed.
    EXPECT_TRUE(m_dialogos.shown[0].text.contains(u"\"#\" \"!\""_s));
    EXPECT_TRUE(m_dialogos.shown[0].text.contains(u"Caracteres permitidos: A-Z"_s));
    EXPECT_EQ(m_dialogos.shown[0].caption, u"Configurações Gerais"_s);
    EXPECT_EQ(nfetest::readFile(arquivo()), antes);
    EXPECT_EQ(o().BancoSenha, m_info.password);
    // The CSC was changed on the form as well. Its old value in the object shows that the password
    // is checked before other fields are stored, so a refusal leaves nothing half applied.
    EXPECT_EQ(o().xCSC, u"CSC-ANTIGO"_s);
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(QApplication::focusWidget(), senha);
}

// A save the configuration routines cannot finish is told by its error: no
// word of success, and the form stays open with what was typed.
TEST_F(Parametriza, ASaveThatFailsIsToldAndTheFormStaysOpen)
{
    TParametriza_NFCe &f = abre(Programa::Gerenciador, configuracao(TestPki::shared().storeSerialHex));
    // What stands where the file was cannot be read as one.
    ASSERT_TRUE(QFile::remove(arquivo()));
    // A folder now has the name of the configuration file, so opening that name as a file fails
    // whatever rights the test runs with.
    ASSERT_TRUE(QDir().mkdir(arquivo()));
    get("edtCSC")->setText(u"CSC-NOVO"_s);
    m_dialogos.clear();
    clica("ColorButton1");

    ASSERT_EQ(m_dialogos.shown.size(), 1);
    // The path in the message tells the user which file could not be handled.
    EXPECT_TRUE(m_dialogos.shown[0].text.contains(arquivo())) << m_dialogos.shown[0].text.toStdString();
    EXPECT_TRUE(f.isVisible());
    EXPECT_NE(f.result(), QDialog::Accepted);
    EXPECT_EQ(get("edtCSC")->text(), u"CSC-NOVO"_s);
}

// The TLS choice is open only with the HTTP back-ends that honour it.
TEST_F(Parametriza, TlsListIsOpenOnlyWithTheWinHttpOrOpenSslBackEnd)
{
    const struct
    {
        const char *httpLib;
        bool aberta;
    } casos[] = {
        { "0", false }, // httpNone
        { "1", false }, // httpWinINet
        { "2", true }, // httpWinHttp
        { "3", true }, // httpOpenSSL
        { "4", false }, // httpIndy
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.httpLib);
        QStringList linhas = configuracao(TestPki::shared().storeSerialHex);
        // Swaps one line of the standard file. indexOf needs the exact text and gives -1 when it
        // is absent, which replace cannot take.
        linhas.replace(linhas.indexOf(u"HttpLib=3"_s), u"HttpLib="_s + QLatin1String(c.httpLib));
        abre(Programa::Gerenciador, linhas);
        EXPECT_EQ(lista("cbHttpLib")->currentIndex(), QString::fromLatin1(c.httpLib).toInt());
        EXPECT_EQ(lista("cbSSLType")->isEnabled(), c.aberta);
        // A closed list still shows the stored choice; the back-end decides whether it can be
        // changed, not what it holds.
        EXPECT_EQ(lista("cbSSLType")->currentText(), u"LT_TLSv1_2"_s);
    }
}

TEST_F(Parametriza, FolderButtonsOpenAtTheProgramFolderAndTakeThePickAtOnce)
{
    const struct
    {
        Programa programa;
        const char *botao;
        const char *campo;
        // A pointer to member lets one loop check the property behind each button, so a button
        // wired to the wrong property is caught.
        QString TObjetoIni::*propriedade;
        const char *titulo;
    } casos[] = {
        { Programa::Gerenciador, "btnCertificado", "edtLeitura", &TObjetoIni::Leitura, "Pasta de Leitura" },
        { Programa::Gerenciador, "btnXMLS", "edtGravacao", &TObjetoIni::Gravacao, "Pasta Gravação" },
        { Programa::Gerenciador, "btnSchemas", "edtSchemas", &TObjetoIni::Pasta_Schemas, "Pasta Schemas" },
        { Programa::Pervista, "btnCertificado", "edtLeitura", &TObjetoIni::Leitura, "Pasta de Leitura" },
        { Programa::Pervista, "btnXMLS", "edtGravacao", &TObjetoIni::Gravacao, "Pasta Gravação" },
    };
    // The dialog is expected to start at the program folder written without its final slash.
    QString pasta = m_pf;
    pasta.chop(1);
    for (const auto &c : casos) {
        SCOPED_TRACE(
            std::string(c.programa == Programa::Gerenciador ? "Gerenciador " : "Pervista ") + c.botao);
        abre(c.programa, configuracao(TestPki::shared().storeSerialHex));
        const QString antes = o().*c.propriedade;
        m_dialogos.clear();
        // No folder answer is queued, so the dialog counts as cancelled and the property must keep
        // its value.
        clica(c.botao); // cancelled
        ASSERT_EQ(m_dialogos.shown.size(), 1);
        EXPECT_EQ(m_dialogos.shown[0].kind, RecordingDialogs::Shown::Folder);
        EXPECT_EQ(m_dialogos.shown[0].caption, QString::fromUtf8(c.titulo));
        EXPECT_EQ(m_dialogos.shown[0].startFolder, pasta);
        EXPECT_EQ(o().*c.propriedade, antes);

        m_dialogos.folderAnswers = { m_dir.path() + u"/escolhida"_s };
        clica(c.botao);
        EXPECT_EQ(get(c.campo)->text(), m_dir.path() + u"/escolhida"_s);
        EXPECT_EQ(o().*c.propriedade, m_dir.path() + u"/escolhida"_s)
            << "without a final separator until a save";
    }
    // m_form is the form of the last case in the table, so that case has to stay one of
    // Pervista's.
    EXPECT_EQ(m_form->findChild<QWidget *>(u"btnSchemas"_s), nullptr) << "Pervista's form has two folders";
}

TEST_F(Parametriza, PervistasFormSavesItsTwoFoldersAndLeavesTheRest)
{
    TParametriza_NFCe &f = abre(Programa::Pervista, configuracao(TestPki::shared().storeSerialHex));
    EXPECT_EQ(f.windowTitle(), u" Parametriza NFCe"_s);
    EXPECT_EQ(get("edtLeitura")->text(), u"//servidor/leitura/"_s);
    EXPECT_EQ(get("edtGravacao")->text(), u"//servidor/gravacao/"_s);
    EXPECT_EQ(get<QAbstractButton>("ColorButton1")->text(), u"Grava Parametrização"_s);
    // These belong to Gerenciador's form alone. They must not exist at all here, not merely be
    // hidden.
    for (const char *gerenciador :
        { "edtIpServidor", "cbVersaoDF", "Color_Status", "Color_AcessoCertificado" })
        EXPECT_EQ(f.findChild<QWidget *>(QLatin1String(gerenciador)), nullptr) << gerenciador;
    // Pervista's form carries no NF-e logic, so code shared by both programs must expect null from
    // Logica().
    EXPECT_EQ(f.Logica(), nullptr);

    m_dialogos.clear();
    // Only the reading folder is picked. The recording folder must come back from the save
    // unchanged.
    m_dialogos.folderAnswers = { u"/srv/leitura"_s };
    clica("btnCertificado");
    clica("ColorButton1");
    EXPECT_EQ(m_dialogos.texts().last(), u"Arquivo de Configuração Local Gravado!"_s);
    EXPECT_EQ(f.result(), QDialog::Accepted);

    const rtl::IniFile ini(arquivo());
    EXPECT_EQ(ini.ReadString(u"SERVIDORLOCAL"_s, u"Leitura"_s, {}), u"/srv/leitura/"_s);
    EXPECT_EQ(ini.ReadString(u"SERVIDORLOCAL"_s, u"Gravacao"_s, {}), u"//servidor/gravacao/"_s);
    // The version is not on this form: the value read goes back.
    EXPECT_EQ(ini.ReadString(u"NFCe"_s, u"VersaoDF"_s, {}), u"3"_s);
    // The password has no field here either. It is unscrambled on reading and scrambled again on
    // saving, and must give the same text, or Gerenciador could no longer connect.
    EXPECT_EQ(
        ini.ReadString(u"SERVIDOR"_s, u"BancoSenha"_s, {}), TFuncGerais::EncryptSTR2(m_info.password, 16));
    EXPECT_EQ(o().Leitura, u"/srv/leitura/"_s);
}

TEST_F(Parametriza, CnpjFieldAndStateListWriteTheObjectAtOnce)
{
    abre(Programa::Gerenciador, configuracao(TestPki::shared().storeSerialHex));
    // Typed and not yet saved: the CNPJ's change must not put the file's back.
    get("edtCSC")->setText(u"CSC-DIGITADO"_s);
    vcl::Edit *cnpj = get("edtCNPJ2");
    cnpj->setFocus();
    cnpj->selectAll();
    QTest::keyClick(cnpj, Qt::Key_Backspace);
    // An emptied field counts as the number zero: the object gets a single 0, and the display pads
    // it to fourteen zeros.
    EXPECT_EQ(o().Emit_Cnpj, u"0"_s);
    EXPECT_EQ(cnpj->text(), u"00.000.000/0000-00"_s);
    EXPECT_EQ(get("edtCSC")->text(), u"CSC-DIGITADO"_s);

    // A key typed in the state list takes the state selected before it acts.
    QComboBox *uf = lista("cmbUF_Destino");
    uf->setFocus();
    uf->setCurrentIndex(24);
    EXPECT_EQ(o().Emit_Estado, u"RJ"_s) << "a choice by mouse changes nothing";
    // Return does not move the selection, so SP, position 24, is what the key handler finds and
    // stores.
    QTest::keyClick(uf, Qt::Key_Return);
    EXPECT_EQ(o().Emit_Estado, u"SP"_s);
}

// The three buttons that reach outside: the certificate list, the database
// and SEFAZ, each through what the form holds.
TEST_F(Parametriza, CertificateButtonFillsTheCertificateFieldsFromTheChosenOne)
{
    const TestPki &pki = TestPki::shared();
    abre(Programa::Gerenciador, configuracao(QString()));
    m_dialogos.clear();
    // Typed and not yet saved: the choice must not put the file's values back.
    get("edtCSC")->setText(u"CSC-DIGITADO"_s);
    get("edt_Time_Out")->setText(u"900"_s);

    // The first round gives up in the dialog. The serial, empty in this file, and the CNPJ must
    // both stay as they were.
    quandoModal([](QWidget *modal) { qobject_cast<QDialog *>(modal)->reject(); });
    clica("Color_AcessoCertificado");
    EXPECT_EQ(get("edtSerie")->text(), QString());
    EXPECT_EQ(o().Emit_Cnpj, u"123"_s);

    QString listado;
    // Capturing by reference is sound here because the function runs inside the click below, while
    // listado is still in scope.
    quandoModal([&](QWidget *modal) {
        auto *lista = modal->findChild<QTableWidget *>(u"lstCertificados"_s);
        if (lista && lista->rowCount() == 1) {
            listado = lista->item(0, 0)->text();
            QTest::mouseClick(modal->findChild<QAbstractButton *>(u"btnSeleciona"_s), Qt::LeftButton);
        } else {
            // With an unexpected list the dialog is still closed, so the test fails on the empty
            // listado instead of hanging.
            qobject_cast<QDialog *>(modal)->reject();
        }
    });
    clica("Color_AcessoCertificado");
    EXPECT_EQ(listado, pki.companyName);
    EXPECT_EQ(get("edtSerie")->text(), pki.storeSerialHex);
    EXPECT_EQ(get("edtRazaoSocial2")->text(), pki.companyName);
    // The test data gives the expiry as yyyy-MM-dd; the form shows it as dd/MM/yyyy.
    EXPECT_EQ(get("edtValidade")->text(),
        QDate::fromString(pki.storeNotAfter, u"yyyy-MM-dd"_s).toString(u"dd/MM/yyyy"_s));
    EXPECT_EQ(get("edtCNPJ2")->text(), u"11.222.333/0001-81"_s);
    // The choice reaches the object at once, without a save. The object takes the CNPJ as bare
    // digits while the field shows it punctuated.
    EXPECT_EQ(o().xNumSerieCert, pki.storeSerialHex);
    EXPECT_EQ(o().Emit_Cnpj, pki.cnpj);
    EXPECT_EQ(get("edtCSC")->text(), u"CSC-DIGITADO"_s);
    EXPECT_EQ(get("edt_Time_Out")->text(), u"900"_s);
    EXPECT_TRUE(m_dialogos.shown.isEmpty());
}

TEST_F(Parametriza, DatabaseButtonTestsTheTypedSettings)
{
    abre(Programa::Gerenciador, configuracao(TestPki::shared().storeSerialHex));
    m_dialogos.clear();
    clica("ColorButton2");
    // The address is tested first and the database second, and success is told for both in that
    // order.
    EXPECT_EQ(m_dialogos.texts(),
        (QStringList { u"Acesso ao Endereço do Servidor OK"_s, u"Conexão com o Banco de Dados OK"_s }));

    m_dialogos.clear();
    vcl::Edit *senha = get("edtSenhaBanco");
    senha->setFocus();
    senha->selectAll();
    QTest::keyClicks(senha, u"errada"_s);
    clica("ColorButton2");
    // A single message: when the connection is refused, the successful address check is not
    // reported.
    EXPECT_EQ(m_dialogos.texts(), QStringList { u"Sem Conexão com o Banco de Dados"_s });
    EXPECT_EQ(o().BancoSenha, u"errada"_s) << "into the object, unsaved";
}

TEST_F(Parametriza, StatusButtonAsksSefazWithTheFormsComponent)
{
    const TestPki &pki = TestPki::shared();
    sefazsim::SefazSim::Options options;
    // The simulator gets its own certificate and key, plus the authority it checks client
    // certificates against. The form therefore has to present the certificate from the store.
    options.serverCertPem = pki.serverCertPem;
    options.serverKeyPem = pki.serverKeyPem;
    options.clientCaPem = pki.caCertPem;
    sefazsim::SefazSim sim(options);
    QString error;
    // Port 0 lets the system choose a free one, so parallel runs do not collide. sim.port() gives
    // the number for the services table.
    ASSERT_TRUE(sim.start(0, &error)) << error.toStdString();
    const QString tabela = m_dir.filePath(u"servicos.ini"_s);
    ASSERT_TRUE(nfetest::writeFile(tabela, sefazsim::servicesTable(sim.port(), pki.caCertPem)));
    QStringList linhas = configuracao(pki.storeSerialHex);
    // 24 is SP in the zero-based state list, so the request is made for that state.
    linhas.replace(linhas.indexOf(u"UF_Destino=18"_s), u"UF_Destino=24"_s);

    TParametriza_NFCe &f = abre(Programa::Gerenciador, linhas);
    // The component belongs to the form, so the table that redirects it to the simulator can only
    // be set after opening, and must be set before the click.
    f.Logica()->ACBrNFe1.Configuracoes.Arquivos.ArquivoServicos = tabela;
    m_dialogos.clear();
    clica("Color_Status");
    EXPECT_EQ(m_dialogos.texts(), QStringList { u"Status: 107 Servico em Operacao"_s });
    // Exactly one request shows that the answer came over the wire and that nothing was asked
    // twice.
    EXPECT_EQ(sim.requests(sefazsim::Service::StatusServico).size(), 1);

    // An exchange that fails is told with its error, as every handler's.
    m_dialogos.clear();
    // Queued for the next status request only; the first one got the simulator's normal answer.
    sim.push(sefazsim::Service::StatusServico, sefazsim::Step::httpError(500));
    clica("Color_Status");
    ASSERT_EQ(m_dialogos.shown.size(), 1);
    EXPECT_FALSE(m_dialogos.shown[0].text.startsWith(u"Status:"_s));
}
