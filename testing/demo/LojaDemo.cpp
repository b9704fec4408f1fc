/*
 * Lays out a sandbox store on disk and in its PostgreSQL back office, and reads back what was laid
 * out. The certificates come first, because montaServidor signs its notes with them; montaPrograma
 * comes after it, once the services have addresses, and adds the last line to the manifest. That
 * manifest, lines of fields parted by ";", is the record that carregaLoja turns into a Loja, so
 * writers and reader must agree on its words. Failures of files, database and input found here
 * leave as exceptions through falha, which ends the layout where it stands.
 */
#include "testing/demo/LojaDemo.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

#include <optional>
#include <stdexcept>

#include "foundation/FuncConfiguracao.h"
#include "foundation/ObjetoIni.h"
#include "foundation/TabelasEmbaralhador.h"
#include "platform/nfe/CertificateStore.h"
#include "platform/nfe/TACBrNFe.h"
#include "platform/nfe/TextoSefaz.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/TextFile.h"
#include "testing/diapdv/DiaPdv.h"
#include "testing/nfce/NfceAutorizada.h"
#include "testing/nfce/NfceBuilder.h"
#include "testing/sefaz-sim/SefazSim.h"

using namespace Qt::Literals::StringLiterals;

namespace demo {

namespace {

[[noreturn]] void falha(const QString &texto)
{
    throw std::runtime_error(texto.toStdString());
}

// Creates the folder when needed and writes through QSaveFile, which puts the file in place only
// at commit(): a failed write leaves no half-written file under the final name. Empty permissoes
// leave the ones the file was created with.
void grava(const QString &caminho, const QByteArray &bytes, QFile::Permissions permissoes = {})
{
    QDir().mkpath(QFileInfo(caminho).path());
    QSaveFile f(caminho);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        falha(caminho + u": "_s + f.errorString());
    if (permissoes && !QFile::setPermissions(caminho, permissoes))
        falha(caminho + u": cannot set its permissions"_s);
}

// The file as a terminal left it: last written when the note was emitted.
void datado(const QString &caminho, const QDateTime &quando)
{
    // ReadWrite keeps the contents, where WriteOnly would truncate them; setFileTime needs the
    // file open.
    QFile f(caminho);
    if (!f.open(QIODevice::ReadWrite) || !f.setFileTime(quando, QFileDevice::FileModificationTime))
        falha(caminho + u": cannot date it"_s);
}

// For the files that hold a password or a key: pki.env and the API key.
const QFile::Permissions kSoDono = QFile::ReadOwner | QFile::WriteOwner;

// Indexed by the value of Papel, so the order must follow the enum: Papel::Duplicada is 3 and
// gives "duplicada". The same words go into the manifest and are matched again by carregaLoja.
const QString kPapeis[]
    = { u"autorizada"_s, u"recusada"_s, u"ja-autorizada"_s, u"duplicada"_s, u"cancelamento"_s, u"nfi"_s };

// A signer set up as a terminal's: the store's certificate and CSC.
struct Terminal
{
    explicit Terminal(const TestPki &pki, const Sandbox &s)
    {
        // A reference, so the settings land in the component that later builds and signs the
        // notes.
        TConfiguracoes &c = nfe.Configuracoes;
        c.Certificados.ArquivoPFX = pki.storePfx;
        c.Certificados.Senha = pki.storePassword;
        c.Geral.IdCSC = u"000001"_s;
        c.Geral.CSC = kCsc;
        c.Geral.ModeloDF = moNFCe;
        c.Geral.VersaoQRCode = veqr200;
        c.Arquivos.PathSchemas = s.programa() + u"Schemas"_s;
        c.Arquivos.ArquivoServicos = s.programa() + u"servicos-nfce.ini"_s;
        c.WebServices.UF = u"SP"_s;
        c.WebServices.Ambiente = taHomologacao;
    }
    // montaPrograma writes this same value into the configuration, so the notes laid out and the
    // installed program share one CSC.
    static inline const QString kCsc = u"0123456789ABCDEF0123456789ABCDEF"_s;
    TACBrNFe nfe;
};

// The key has 44 characters and the terminal 3, so with "_" and "-" the token starts at index 49,
// as in key + "_001-CT.XML". The summary cuts names at that index; a longer terminal would break
// it.
QString nomeNaPasta(const NfceBuilder &b, const QString &terminal, const QString &token)
{
    return b.chave() + u'_' + terminal + u'-' + token;
}

// A key in the backend's JWT form (header.payload.signature, 208 characters),
// random for each sandbox.
QByteArray novaChaveApi()
{
    // Exactly 64 characters (26 + 26 + 10 + 2), so bounded(64), which gives 0 to 63, never picks
    // the string's closing zero.
    static const char alfabeto[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    QByteArray assinatura;
    for (int i = 0; i < 208 - 84; ++i)
        assinatura += alfabeto[QRandomGenerator::system()->bounded(64)];
    return "eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9.eyJpc3MiOiJiYWNrZW5kIiwicm9sZSI6ImFub24ifQ." + assinatura;
}

} // namespace

// Made absolute, so a later change of working folder does not move the sandbox, and closed with a
// separator, because the path methods append to it directly.
Sandbox::Sandbox(const QString &r)
    : raiz(rtl::withSeparator(QDir(r).absolutePath()))
{
}

QString nomePapel(Papel p)
{
    return kPapeis[int(p)];
}

// Splits each line at its first "=", so a value may itself contain one. Lines without "=" or
// without a name are skipped, blanks and a carriage return around the value are dropped, and a
// repeated name keeps its last value. Throws when the file cannot be opened.
QMap<QString, QString> leVariaveis(const QString &caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        falha(caminho + u": "_s + f.errorString());
    QMap<QString, QString> out;
    for (const QByteArray &linha : f.readAll().split('\n')) {
        const qsizetype igual = linha.indexOf('=');
        if (igual > 0)
            out.insert(
                QString::fromUtf8(linha.left(igual)), QString::fromUtf8(linha.mid(igual + 1)).trimmed());
    }
    return out;
}

// The connection stays registered under nome after the return; the caller closes it, and removes
// it once its last copy and query are gone.
QSqlDatabase abreBanco(const Sandbox &s, const QString &nome)
{
    const QMap<QString, QString> banco = leVariaveis(s.banco());
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QPSQL"_s, nome);
    db.setHostName(banco.value(u"PGC_HOST"_s));
    db.setPort(banco.value(u"PGC_PORT"_s).toInt());
    db.setDatabaseName(banco.value(u"PGC_DATABASE"_s));
    db.setUserName(banco.value(u"PGC_USER"_s));
    db.setPassword(banco.value(u"PGC_PASSWORD"_s));
    if (!db.open())
        falha(u"back office: "_s + db.lastError().text());
    return db;
}

TestPki criaPki(const Sandbox &s)
{
    // The names on the left are the ones carregaPki looks up, and each value must fit on one line,
    // since the file is read line by line.
    const TestPki p = TestPki::create(s.pki());
    const QByteArray env = "CA=" + p.caCertPem.toUtf8() + "\nSERVER_CERT=" + p.serverCertPem.toUtf8()
        + "\nSERVER_KEY=" + p.serverKeyPem.toUtf8() + "\nSTORE_PFX=" + p.storePfx.toUtf8()
        + "\nSTORE_PASSWORD=" + p.storePassword.toUtf8() + "\nSTORE_SERIAL=" + p.storeSerialHex.toUtf8()
        + "\nCNPJ=" + p.cnpj.toUtf8() + "\nCOMPANY=" + p.companyName.toUtf8() + '\n';
    grava(s.pki() + u"pki.env"_s, env, kSoDono);
    return p;
}

// The folder is not in the file but taken from the sandbox, so p.dir follows it. The authority,
// the store's PFX and its serial must be there; the other fields come back empty when their line
// is absent.
TestPki carregaPki(const Sandbox &s)
{
    const QMap<QString, QString> v = leVariaveis(s.pki() + u"pki.env"_s);
    TestPki p;
    p.dir = s.pki();
    p.caCertPem = v.value(u"CA"_s);
    p.serverCertPem = v.value(u"SERVER_CERT"_s);
    p.serverKeyPem = v.value(u"SERVER_KEY"_s);
    p.storePfx = v.value(u"STORE_PFX"_s);
    p.storePassword = v.value(u"STORE_PASSWORD"_s);
    p.storeSerialHex = v.value(u"STORE_SERIAL"_s);
    p.cnpj = v.value(u"CNPJ"_s);
    p.companyName = v.value(u"COMPANY"_s);
    if (p.caCertPem.isEmpty() || p.storePfx.isEmpty() || p.storeSerialHex.isEmpty())
        falha(s.pki() + u"pki.env: incomplete"_s);
    return p;
}

// Expects Schemas and the services table in the program folder already, as the signer is pointed
// at them. The manifest is written last, so in a fresh sandbox its presence tells that the whole
// layout succeeded.
void montaServidor(const Sandbox &s, const TestPki &pki, const QDate &dia)
{
    for (const QString &pasta : { s.leitura(), s.contingencia(), s.autorizadas(), s.servicos() })
        if (!QDir().mkpath(pasta))
            falha(pasta + u": cannot create it"_s);
    // "mm" is the month here, unlike in Qt's own formats: 5 March 2024 gives "240305". The hour
    // plays no part in the result. The summary derives the same text from the manifest's day to
    // find this folder.
    const QString yymmdd = rtl::FormatDateTime(u"yymmdd"_s, QDateTime(dia, QTime(12, 0)));
    const QString pastaDia = s.gravacao() + yymmdd + u'/';
    QDir().mkpath(pastaDia);
    Terminal terminal(pki, s);
    QStringList manifesto { u"dia;"_s + yymmdd };

    // Emitted in the morning, a few minutes apart, in the store's zone.
    int minuto = 0;
    // Each call moves the clock on by three minutes, the first giving 09:03. The eleven calls
    // below end at 09:33; the minute must stay under 60, so there is room for 19 calls before
    // QTime becomes invalid.
    const auto emissao = [&] { return QDateTime(dia, QTime(9, minuto += 3), Qt::OffsetFromUTC, -3 * 3600); };
    const auto nota = [&](int serie, int numero, int itens) {
        NfceBuilder b;
        b.serie(serie).numero(numero).itens(itens).emissao(emissao());
        return b;
    };
    // Writes the document, dates it and lists it in the manifest. The bytes come separately from
    // the builder because they may differ from what it built, as with the altered note and the
    // cancellation. The date reuses the current minute without moving the clock.
    const auto naContingencia = [&](Papel papel, const NfceBuilder &b, const QString &terminalPdv,
                                    const QString &token, const QByteArray &bytes) {
        const QString nome = nomeNaPasta(b, terminalPdv, token);
        grava(s.contingencia() + nome, bytes);
        datado(s.contingencia() + nome, QDateTime(dia, QTime(9, minuto), Qt::OffsetFromUTC, -3 * 3600));
        manifesto << nomePapel(papel) + u';' + b.chave() + u';' + nome;
    };
    // Fifteen digits: "135", the year in two digits and the number in ten. For 2024 and 202 that
    // is "135240000000202".
    const auto protocolo = [&](int n) {
        return u"135%1%2"_s.arg(dia.year() % 100, 2, 10, QChar(u'0')).arg(n, 10, 10, QChar(u'0'));
    };

    // Terminal 001: two sales in contingency, one with an instant payment.
    NfceBuilder a1 = nota(1, 101, 3);
    naContingencia(Papel::Autorizada, a1, u"001"_s, u"CT.XML"_s, a1.build(terminal.nfe));
    NfceBuilder a2 = nota(1, 102, 2);
    a2.pagamentos({ { u"17"_s, 0 } });
    naContingencia(Papel::Autorizada, a2, u"001"_s, u"CT.XML"_s, a2.build(terminal.nfe));
    // Its contents changed after the terminal signed it.
    NfceBuilder r = nota(1, 103, 2);
    QByteArray alterada = r.build(terminal.nfe);
    // replace() does nothing when the text is absent, and the note would then be a valid one that
    // SEFAZ authorises. The check stops the layout instead.
    if (!alterada.contains("FEIJAO CARIOCA 1KG"))
        falha(u"the refused note has no item to change"_s);
    alterada.replace("FEIJAO CARIOCA 1KG", "FEIJAO PRETO 1KG");
    naContingencia(Papel::Recusada, r, u"001"_s, u"CT.XML"_s, alterada);
    // The NFI series of the terminal.
    NfceBuilder nfi = nota(801, 104, 1);
    naContingencia(Papel::Nfi, nfi, u"001"_s, u"CT.XML"_s, nfi.build(terminal.nfe));

    // Terminal 002: one sale in contingency, one the terminal got authorised,
    // one whose answer never reached it, and a cancelled sale.
    NfceBuilder b1 = nota(2, 201, 4);
    naContingencia(Papel::Autorizada, b1, u"002"_s, u"CT.XML"_s, b1.build(terminal.nfe));
    // The emission type is one of the digits of the access key, so it is set before the note is
    // built and before chave() names the file.
    NfceBuilder ok = nota(2, 202, 2);
    ok.tipoEmissao(1);
    naContingencia(Papel::JaAutorizada, ok, u"002"_s, u"OK.XML"_s,
        nfceAutorizada(terminal.nfe, ok, protocolo(202), emissao().addSecs(2)));
    // The same bytes go to both sides: the simulator's folder holds the note under its key, and
    // the contingency folder holds it as still to be sent.
    NfceBuilder dup = nota(2, 203, 1);
    const QByteArray duplicada = dup.build(terminal.nfe);
    grava(s.autorizadas() + dup.chave() + u"-nfe.xml"_s, duplicada);
    naContingencia(Papel::Duplicada, dup, u"002"_s, u"CT.XML"_s, duplicada);

    // Built once and stored twice, in SEFAZ's folder and in the day folder, so both hold the same
    // protocol. Its clock reads 09:27 for the emission, 09:30:02 for the authorisation and 09:33
    // for the cancellation.
    NfceBuilder can = nota(2, 204, 2);
    can.tipoEmissao(1);
    const QByteArray emitida = nfceAutorizada(terminal.nfe, can, protocolo(204), emissao().addSecs(2));
    grava(s.autorizadas() + can.chave() + u"-procNFe.xml"_s, emitida);
    // Filed by an earlier tick, as Gerenciador names it.
    grava(pastaDia + nomeNaPasta(can, u"002"_s, u"OK.Xml"_s), emitida);
    const QByteArray chave = can.chave().toLatin1();
    const QDateTime quando = emissao();
    // The event is written out by hand and carries no signature. Its Id joins "ID", the event
    // type, the key and the sequence "01", and nProt must be the protocol given to the note above,
    // hence protocolo(204) again.
    naContingencia(Papel::Cancelamento, can, u"002"_s, u"OK-CAN-CT.XML"_s,
        R"(<?xml version="1.0" encoding="UTF-8"?><evento versao="1.00" xmlns="http://www.portalfiscal.inf.br/nfe">)"
        "<infEvento Id=\"ID110111"
            + chave + "01\"><cOrgao>35</cOrgao><tpAmb>2</tpAmb><CNPJ>" + pki.cnpj.toLatin1()
            + "</CNPJ><chNFe>" + chave + "</chNFe><dhEvento>" + nfe::formatarDataHoraUTC(quando).toLatin1()
            + "</dhEvento><tpEvento>110111</tpEvento><nSeqEvento>1</nSeqEvento><verEvento>1.00</verEvento>"
              "<detEvento versao=\"1.00\"><descEvento>Cancelamento</descEvento><nProt>"
            + protocolo(204).toLatin1()
            + "</nProt><xJust>Cancelado pelo Cliente p Operadora</xJust></detEvento></infEvento></evento>");

    // The coupon files of the day (the sales, as the terminals total them).
    using diapdv::cabecalhoCupom;
    using diapdv::itemCupom;
    using diapdv::pagamentoCupom;
    using diapdv::pagamentoCupom2;
    const QByteArray arroz = "7891000100103 ", feijao = "7891000200200 ", cafe = "7891000400400 ",
                     oleo = "7891000500500 ";
    // The amounts agree with each other: 24,90 + 2,57 = 27,47, and 30,00 paid leaves 2,53 of
    // change. Number 103, the note that SEFAZ refuses, has no coupon here.
    const QList<QByteArray> cupons001 = {
        cabecalhoCupom({ .numero = "000000101", .hora = "09", .total = "27,47" }),
        itemCupom({ .sequencia = "0001",
            .ean = arroz,
            .descricao = "ARROZ TIPO 1 5KG",
            .quantidade = "1,000",
            .valor = "24,90" }),
        itemCupom({ .sequencia = "0002", .ean = feijao, .descricao = "FEIJAO CARIOCA 1KG", .valor = "2,57" }),
        pagamentoCupom("Dinheiro", "30,00"),
        pagamentoCupom2("Troco", "2,53"),
        cabecalhoCupom({ .numero = "000000102", .hora = "09", .total = "15,80" }),
        itemCupom({ .sequencia = "0001",
            .ean = cafe,
            .descricao = "CAFE TORRADO 500G",
            .quantidade = "2,000",
            .valor = "15,80" }),
        pagamentoCupom("Pix", "15,80"),
        cabecalhoCupom({ .numero = "000000104", .hora = "10", .serie = "801", .total = "7,90" }),
        itemCupom({ .sequencia = "0001", .ean = oleo, .descricao = "OLEO DE SOJA 900ML", .valor = "7,90" }),
        pagamentoCupom("Dinheiro", "7,90"),
    };
    // A cancelled sale shows in three places: "CAN" in the header, type 'C' on the item and a
    // payment of 0,00. The sale 201 adds up to 24,90 + 8,80 = 33,70.
    const QList<QByteArray> cupons002 = {
        cabecalhoCupom({ .numero = "000000201", .hora = "09", .serie = "002", .total = "33,70" }),
        itemCupom({ .sequencia = "0001", .ean = arroz, .descricao = "ARROZ TIPO 1 5KG", .valor = "24,90" }),
        itemCupom({ .sequencia = "0002", .ean = oleo, .descricao = "OLEO DE SOJA 900ML", .valor = "8,80" }),
        pagamentoCupom("Cartao", "33,70"),
        cabecalhoCupom(
            { .numero = "000000204", .hora = "10", .serie = "002", .situacao = "CAN", .total = "16,48" }),
        itemCupom({ .sequencia = "0001",
            .tipo = 'C',
            .ean = feijao,
            .descricao = "FEIJAO CARIOCA 1KG",
            .quantidade = "2,000",
            .valor = "16,48" }),
        pagamentoCupom("Dinheiro", "0,00"),
    };
    // Each file also gets a "terminal" line in the manifest. The check expects one sales call to
    // the backend for each of these lines.
    for (const auto &[pdv, linhas] :
        { std::pair { u"001"_s, cupons001 }, std::pair { u"002"_s, cupons002 } }) {
        const QString caminho = pastaDia + u"Cupons_"_s + yymmdd + u'_' + pdv + u".Log"_s;
        if (!diapdv::grava(caminho, linhas))
            falha(caminho + u": cannot write it"_s);
        manifesto << u"terminal;"_s + pdv;
    }

    // The kitchen's order tickets waiting for the back office.
    QStringList comandas;
    const char *pratos[] = { "COCA-COLA 350ML;2;5,50", "X-SALADA;1;18,90", "SUCO LARANJA 500ML;1;9,00",
        "PORCAO FRITAS;1;22,00", "AGUA MINERAL 500ML;3;3,50" };
    // The lines are numbered from 1 and alternate between tables 10 and 11. For i = 3 on 5 March
    // 2024 the line is "240305;L;00004;MESA 11;PORCAO FRITAS;1;22,00".
    for (int i = 0; i < 5; ++i)
        comandas << u"%1;L;%2;MESA %3;%4"_s.arg(yymmdd)
                        .arg(i + 1, 5, 10, QChar(u'0'))
                        .arg(10 + i % 2)
                        .arg(QString::fromLatin1(pratos[i]));
    QString erro;
    if (!rtl::writeTextLines(s.leitura() + u"comandaprod.txt"_s, comandas, &erro))
        falha(erro);
    manifesto << u"comandas;"_s + QString::number(comandas.size());

    grava(s.chaveApi(), novaChaveApi() + '\n', kSoDono);
    grava(s.manifesto(), manifesto.join(u'\n').toUtf8() + '\n');
}

// Needs the simulator's address with its port, the back office's banco.env and the manifest left
// by montaServidor.
void montaPrograma(const Sandbox &s, const TestPki &pki, const QString &urlSefaz, const QString &urlBackend)
{
    const QUrl sefaz(urlSefaz);
    // port() is -1 when the address names none, and the services table cannot be written without
    // it.
    if (!sefaz.isValid() || sefaz.port() <= 0)
        falha(u"not a simulator address: "_s + urlSefaz);
    grava(
        s.programa() + u"servicos-nfce.ini"_s, sefazsim::servicesTable(quint16(sefaz.port()), pki.caCertPem));

    // The configuration below names the certificate only by its serial number, so it has to be in
    // this store for the program to find it.
    nfe::CertificateStore(s.programa() + u"Certificados"_s)
        .importPkcs12(
            pki.storePfx, [&pki]() -> std::optional<QByteArray> { return pki.storePassword.toUtf8(); });

    const QMap<QString, QString> banco = leVariaveis(s.banco());

    // As the parameters form saves them: read what the installation holds, set
    // the store's values, write.
    TFuncGerais::AtribuiTabelasConfiguracao();
    rtl::setProgramFolder(s.programa());
    TObjetoIni ini;
    // The configuration routines work on this global pointer, so it is set before the first of
    // them and cleared after the last, because ini dies with this function.
    ClObjetoIni = &ini;
    TFuncGerais::LeIniFile(u"TODOS"_s, u"INI"_s, TFuncGerais::Programa::Gerenciador);
    ini.Leitura = s.leitura();
    ini.Gravacao = s.gravacao();
    ini.BancoEndereco = banco.value(u"PGC_HOST"_s);
    ini.BancoPorta = banco.value(u"PGC_PORT"_s);
    ini.BancoNome = banco.value(u"PGC_DATABASE"_s);
    ini.BancoUsuario = banco.value(u"PGC_USER"_s);
    ini.BancoSenha = banco.value(u"PGC_PASSWORD"_s);
    ini.TipoAbiente = u"1"_s; // homologation
    ini.xUF_Destino = u"24"_s; // SP
    ini.xModeloDF = u"1"_s;
    ini.xVersaoDF = u"3"_s;
    ini.xSSLType = u"5"_s;
    ini.xTime_Out = u"8000"_s;
    ini.xAguardar = u"500"_s;
    ini.xTentativas = u"3"_s;
    ini.xIntervalo = u"500"_s;
    ini.xNumSerieCert = pki.storeSerialHex;
    ini.xIdCSC = u"000001"_s;
    ini.xCSC = Terminal::kCsc;
    ini.Emit_Cnpj = pki.cnpj;
    ini.URL_API = urlBackend;
    ini.CA_API = pki.caCertPem;
    TFuncGerais::GravaIniFile(u"TODOS"_s, TFuncGerais::Programa::Gerenciador);
    ClObjetoIni = nullptr;

    // The back office: the store and its products, three of them to restock.
    QSqlDatabase db = abreBanco(s, u"demo"_s);
    {
        QSqlQuery q(db);
        // Values are bound by position, so each list must follow the order of the "?" marks. A
        // failure to prepare or to run throws with the database's text.
        const auto executa = [&](const QString &sql, const QVariantList &valores) {
            if (!q.prepare(sql))
                falha(u"back office: "_s + q.lastError().text());
            for (const QVariant &v : valores)
                q.addBindValue(v);
            if (!q.exec())
                falha(u"back office: "_s + q.lastError().text());
        };
        // PostgreSQL folds unquoted names to lower case; the quotes keep the capital L of this
        // column.
        executa(u"INSERT INTO Lojas (\"id_Loja\", cnpj, nome) VALUES (?, ?, ?)"_s,
            { 1, pki.cnpj, pki.companyName });
        struct Produto
        {
            qint64 id;
            const char *descricao, *venda, *custo, *minimo, *estoque, *abc;
        };
        // Three are at or below their minimum: 1001 (3 of 10), 1004 (5 of 5) and 1003 (-2 of 0).
        // 1002 and 1005 are above it. A change here must also change the count written to the
        // manifest below.
        const Produto produtos[] = {
            { 1001, "ARROZ TIPO 1 5KG", "24.90", "18.20", "10", "3", "A" },
            { 1002, "FEIJAO CARIOCA 1KG", "8.24", "5.10", "10", "48", "A" },
            { 1003, "ACUCAR REFINADO 1KG", "4.99", "3.05", "0", "-2", "B" },
            { 1004, "CAFE TORRADO 500G", "7.90", "5.60", "5", "5", "B" },
            { 1005, "OLEO DE SOJA 900ML", "8.80", "6.10", "0", "12", "C" },
        };
        for (const Produto &p : produtos) {
            executa(
                u"INSERT INTO Produtos (id_prod, descricao, venda, custimpo, custunit) VALUES (?, ?, ?, ?, ?)"_s,
                { p.id, QString::fromLatin1(p.descricao), QString::fromLatin1(p.venda),
                    QString::fromLatin1(p.custo), QString::fromLatin1(p.custo) });
            // The row's key is the product in ten digits followed by "L01": product 1001 gives
            // "0000001001L01".
            executa(
                u"INSERT INTO ProdExt (id_prodext, id_produto, id_loja, ativo, minimo, qtest, media_dia, "
                "ult_venda, ult_compra, abc) VALUES (?, ?, 1, 1, ?, ?, '1.5', CURRENT_DATE, CURRENT_DATE - 7, ?)"_s,
                { u"%1L01"_s.arg(p.id, 10, 10, QChar(u'0')), p.id, QString::fromLatin1(p.minimo),
                    QString::fromLatin1(p.estoque), QString::fromLatin1(p.abc) });
        }
    }
    db.close();

    // Append keeps the lines of montaServidor. The line is added only after every insert
    // succeeded.
    QFile manifesto(s.manifesto());
    if (!manifesto.open(QIODevice::Append))
        falha(s.manifesto() + u": "_s + manifesto.errorString());
    manifesto.write("produtos-em-falta;3\n");
}

Loja carregaLoja(const Sandbox &s)
{
    QFile f(s.manifesto());
    if (!f.open(QIODevice::ReadOnly))
        falha(s.manifesto() + u": "_s + f.errorString());
    Loja loja;
    for (const QByteArray &l : f.readAll().split('\n')) {
        // The closing newline leaves an empty last piece, which has a single field and is skipped
        // below.
        const QStringList c = QString::fromUtf8(l).split(u';');
        if (c.size() < 2)
            continue;
        // The century is put in front because Qt reads a two-digit year as 19xx: "240305" becomes
        // "20240305".
        if (c[0] == u"dia"_s)
            loja.dia = QDate::fromString(u"20"_s + c[1], u"yyyyMMdd"_s);
        else if (c[0] == u"terminal"_s)
            loja.terminais << c[1];
        else if (c[0] == u"comandas"_s)
            loja.linhasComanda = c[1].toInt();
        else if (c[0] == u"produtos-em-falta"_s)
            loja.produtosEmFalta = c[1].toInt();
        else if (c.size() == 3)
            for (int p = 0; p < int(std::size(kPapeis)); ++p)
                if (c[0] == kPapeis[p])
                    loja.documentos.append({ Papel(p), c[1], c[2] });
    }
    return loja;
}

} // namespace demo
