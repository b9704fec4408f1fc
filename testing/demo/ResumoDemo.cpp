/*
 * Reads what a run of the demo left behind, describes it as text and, on request, checks it
 * against what was laid out. le gathers everything into one Estado: the manifest, the folders, the
 * event log, the back office's table and the logs of the two services. resume then prints that
 * snapshot and confere judges the same one, so the text shown and the failures reported cannot
 * disagree. The access key ties a document of the manifest to its files and its log lines. Each
 * broken expectation becomes a sentence in the result's falhas.
 */
#include "testing/demo/ResumoDemo.h"

#include "foundation/FuncLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <stdexcept>

#include "platform/rtl/TextFile.h"

using namespace Qt::Literals::StringLiterals;

namespace demo {

namespace {

struct LinhaLog
{
    QString texto;
    QString tag; // tag lines: characters 25-33
    QString status; // note lines: characters 37-39
    QString chave; // note lines: characters 40-83
    QString mensagem; // from character 84
};

// One line of the backend's log: the procedure, whether the key was accepted and the number of
// rows it carried.
struct Chamada
{
    QString procedimento;
    bool autorizada = false;
    int linhas = 0;
};

// One call that delivered order tickets to the back office; a day's tickets may be spread over
// several.
struct Comanda
{
    QString dia;
    int linhas = 0;
};

// Everything the summary and the check read, read once.
struct Estado
{
    Loja loja;
    QString dia; // "yymmdd"
    QMap<QString, QStringList> pastas; // folder relative to Gravacao -> file names
    QList<LinhaLog> log;
    QList<Comanda> comandas;
    bool ticketsPendentes = false;
    QList<Chamada> backend;
    QStringList sefaz;
};

// A file that cannot be opened gives an empty list, the same as a service that received nothing.
QStringList linhasDe(const QString &caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList out = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    // The first line is the address the service listened on.
    if (!out.isEmpty())
        out.removeFirst();
    return out;
}

Estado le(const Sandbox &s)
{
    Estado e;
    // Throws when there is no manifest, so nothing is summarised for a sandbox that was never laid
    // out.
    e.loja = carregaLoja(s);
    // Must give the same text as the day folder's name, since the folder is later looked up by it.
    e.dia = e.loja.dia.toString(u"yyMMdd"_s);

    QDir gravacao(s.gravacao());
    const QStringList pastas = gravacao.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    // Two levels are read: the folders in Gravacao and the ones directly inside them, entered as
    // "folder/sub". Files lying in Gravacao itself are left out.
    for (const QString &p : pastas) {
        e.pastas.insert(p, QDir(s.gravacao() + p).entryList(QDir::Files, QDir::Name));
        for (const QString &sub :
            QDir(s.gravacao() + p).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
            e.pastas.insert(
                p + u'/' + sub, QDir(s.gravacao() + p + u'/' + sub).entryList(QDir::Files, QDir::Name));
    }

    for (const QString &l : rtl::readTextLines(s.programa() + u"Log_Gerenciador.Log"_s).lines) {
        // The key is cut here by position: index 39 counts from zero, so 44 characters from there
        // are characters 40 to 83.
        const TFuncGerais::TColunasLog c = TFuncGerais::ColunasDoLog(l);
        e.log.append({ l, c.Cupom, c.Status, l.mid(39, 44), c.Mensagem });
    }

    {
        QSqlDatabase db = abreBanco(s, u"resumo"_s);
        QSqlQuery q(db);
        if (!q.exec(u"SELECT cdata, ctripa FROM comprod_calls ORDER BY id"_s))
            throw std::runtime_error(QString(u"back office: "_s + q.lastError().text()).toStdString());
        // The tickets of a call are parted by "|", so the number of pieces is the number of lines:
        // "a|b|c" counts 3. An empty text still counts 1.
        while (q.next())
            e.comandas.append({ q.value(0).toString(), int(q.value(1).toString().split(u'|').size()) });
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(u"resumo"_s);
    // The pattern also catches a file renamed from comandaprod.txt, so tickets set aside under a
    // similar name still count as pending.
    e.ticketsPendentes = QDir(s.leitura()).entryList({ u"comandaprod*"_s }, QDir::Files).size() > 0;

    // A line such as "upsert_abc autorizada 12" gives 12 rows with the key accepted. Any other
    // second word counts as refused, and lines of fewer than three words are skipped.
    for (const QString &l : linhasDe(s.servicos() + u"backend.log"_s)) {
        const QStringList c = l.split(u' ');
        if (c.size() >= 3)
            e.backend.append({ c[0], c[1] == u"autorizada"_s, c[2].toInt() });
    }
    e.sefaz = linhasDe(s.servicos() + u"sefaz.log"_s);
    return e;
}

// "OK.Xml", "CT-CAN-OK.XML"... of a file name that follows the name stem.
QString token(const QString &nome)
{
    // The stem is the key (44), "_", the terminal (3) and "-", 49 characters in all. What follows
    // loses only its extension: "OK-CAN-OK.XML" gives "OK-CAN-OK". A name too short to have a stem
    // is used whole.
    const QString t = nome.size() > 49 ? nome.mid(49) : nome;
    const qsizetype ponto = t.lastIndexOf(u'.');
    return ponto > 0 ? t.left(ponto) : t;
}

// An NFC-e file: the access key, a separator, the terminal and a status.
bool documento(const QString &nome)
{
    // Case is ignored because the folders mix ".XML", ".Xml" and ".xml".
    return nome.size() > 49 && nome.endsWith(u".xml"_s, Qt::CaseInsensitive);
}

} // namespace

namespace {
// Declared ahead because resume calls it and its body comes later.
void confere(const Sandbox &s, const Estado &e, Resumo &r);
} // namespace

Resumo resume(const Sandbox &s, bool conferir)
{
    const Estado e = le(s);
    // Looked up by key and not by file name, since the programs rename documents as they file
    // them.
    QMap<QString, QString> papeis;
    for (const Documento &d : e.loja.documentos)
        papeis.insert(d.chave, nomePapel(d.papel));

    Resumo r;
    QStringList &t = r.texto;
    t << u"Documents in the server folders (Gravacao), by status:"_s;
    for (auto it = e.pastas.cbegin(); it != e.pastas.cend(); ++it) {
        // Sorted by token, so two authorised files and one in contingency print as "1 CT, 2 OK".
        QMap<QString, int> porToken;
        QStringList outros;
        for (const QString &f : it.value()) {
            if (documento(f))
                ++porToken[token(f)];
            else
                outros << f;
        }
        QStringList contagem;
        for (auto c = porToken.cbegin(); c != porToken.cend(); ++c)
            contagem << u"%1 %2"_s.arg(c.value()).arg(c.key());
        t << u"  %1/  %2"_s.arg(it.key(), contagem.isEmpty() ? u"no document"_s : contagem.join(u", "_s));
        // A second pass names each document with its role; "?" marks a key that the manifest does
        // not list.
        for (const QString &f : it.value())
            if (documento(f))
                t << u"      %1  (%2)"_s.arg(f, papeis.value(f.left(44), u"?"_s));
        if (!outros.isEmpty())
            t << u"      day files: "_s + outros.join(u", "_s);
    }
    t << QString() << u"Gerenciador's event log (Log_Gerenciador.Log):"_s;
    for (const LinhaLog &l : e.log)
        t << u"  "_s + l.texto;
    t << QString() << u"Order tickets the back office received (ins_comprod_001):"_s;
    if (e.comandas.isEmpty())
        t << u"  none"_s;
    for (const Comanda &c : e.comandas)
        t << u"  day %1: %2 lines"_s.arg(c.dia).arg(c.linhas);
    t << u"  comandaprod.txt %1 in Leitura"_s.arg(e.ticketsPendentes ? u"is still"_s : u"is no longer"_s);
    t << QString() << u"Calls the REST backend received:"_s;
    if (e.backend.isEmpty())
        t << u"  none"_s;
    // The width of -20 pads the procedure's name on the right, which keeps the columns aligned.
    for (const Chamada &c : e.backend)
        t << u"  %1  %2, rows: %3"_s.arg(c.procedimento, -20)
                 .arg(c.autorizada ? u"key accepted"_s : u"KEY REFUSED"_s)
                 .arg(c.linhas);
    t << QString() << u"Requests SEFAZ (the simulator) answered:"_s;
    if (e.sefaz.isEmpty())
        t << u"  none"_s;
    for (const QString &l : e.sefaz)
        t << u"  "_s + l;
    if (conferir)
        confere(s, e, r);
    return r;
}

namespace {

// Goes through every expectation without stopping at the first one broken, so a single run shows
// all that went wrong.
void confere(const Sandbox &s, const Estado &e, Resumo &r)
{
    QStringList &f = r.falhas;
    // The installation the programs ran from.
    for (const QString &programa : { u"Gerenciador"_s, u"Pervista"_s, u"Nulvane"_s })
        if (!QFileInfo(s.programa() + programa).isExecutable())
            f << u"the program folder has no "_s + programa;
    if (!QFileInfo::exists(s.programa() + u"Schemas/nfe_v4.00.xsd"_s))
        f << u"the program folder's Schemas has no nfe_v4.00.xsd"_s;

    // A folder that does not exist gives an empty list, and the checks below then report each
    // missing document.
    const QStringList dia = e.pastas.value(e.dia);
    const QStringList contingencia = e.pastas.value(u"Contingencia"_s);
    // The statuses of every file in the folder whose name starts with the key, in the order of the
    // file names.
    const auto naPasta = [](const QStringList &pasta, const QString &chave) {
        QStringList out;
        for (const QString &n : pasta)
            if (n.startsWith(chave))
                out << token(n);
        return out;
    };
    const auto linhasDa = [&](const QString &chave) {
        QList<LinhaLog> out;
        for (const LinhaLog &l : e.log)
            if (l.chave == chave)
                out << l;
        return out;
    };
    // An empty status accepts any status and an empty message any text, so a caller can ask for
    // one of the two alone.
    const auto temLinha = [&](const QString &chave, const QString &status, const QString &mensagem) {
        for (const LinhaLog &l : linhasDa(chave))
            if ((status.isEmpty() || l.status == status) && l.mensagem.startsWith(mensagem))
                return true;
        return false;
    };

    // What a filed document must hold: an authorised note SEFAZ's protocol,
    // a cancellation its registered event.
    const QMap<QString, QList<QByteArray>> conteudo = {
        { u"OK"_s, { "<protNFe", "<cStat>100</cStat>" } },
        { u"OK-CAN-OK"_s, { "<procEventoNFe", "<cStat>135</cStat>" } },
    };
    // Only files with one of the two statuses above are opened; one filed as "CT" has no marks to
    // look for. A file that cannot be read counts as empty, so each of its marks is reported
    // missing.
    const auto confereConteudo = [&](const QString &quem, const QString &chave) {
        for (const QString &n : dia) {
            const auto marcas = conteudo.constFind(token(n));
            if (!n.startsWith(chave) || marcas == conteudo.cend())
                continue;
            QFile arquivo(s.gravacao() + e.dia + u'/' + n);
            const QByteArray bytes = arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll() : QByteArray();
            for (const QByteArray &m : *marcas)
                if (!bytes.contains(m))
                    f << quem + u": "_s + n + u" holds no "_s + QString::fromLatin1(m);
        }
    };

    for (const Documento &d : e.loja.documentos) {
        const QString quem = nomePapel(d.papel) + u' ' + d.nome;
        // Holds for every role: even a refused note or an NFI note has to leave the contingency
        // folder.
        if (!naPasta(contingencia, d.chave).isEmpty())
            f << quem + u": still in the contingency folder"_s;
        QStringList esperado;
        switch (d.papel) {
        case Papel::Autorizada:
            esperado = { u"OK"_s };
            if (!temLinha(d.chave, u"100"_s, u"Nota em Contingência foi Transmitida com Sucesso"_s))
                f << quem + u": no line of its authorisation in the event log"_s;
            break;
        // A refused note is still filed, but keeps "CT" because it was never authorised.
        case Papel::Recusada:
            esperado = { u"CT"_s };
            if (!temLinha(d.chave, u"297"_s, {}))
                f << quem + u": no line of SEFAZ's refusal (297) in the event log"_s;
            break;
        case Papel::JaAutorizada:
            esperado = { u"OK"_s };
            if (!linhasDa(d.chave).isEmpty())
                f << quem + u": logged, though it only needed filing"_s;
            break;
        case Papel::Nfi:
            esperado = { u"CT"_s };
            if (!linhasDa(d.chave).isEmpty())
                f << quem + u": logged, though an NFI note is only filed"_s;
            break;
        case Papel::Duplicada:
            // SEFAZ's duplicate answer, then the status query that finds it authorised.
            esperado = { u"OK"_s };
            // Both lines must be there, but they are looked for separately and their order is not
            // checked.
            if (!temLinha(d.chave, {}, u"Certificado Rejeicao: Duplicidade de NF-e"_s))
                f << quem + u": no line of SEFAZ's duplicate answer in the event log"_s;
            if (!temLinha(d.chave, u"204"_s, u"OK, com Protocolo "_s))
                f << quem + u": no line of its recovery by the status query in the event log"_s;
            break;
        // montaServidor had already filed this note as "OK", so expecting "OK-CAN-OK" alone also
        // demands that the earlier file is gone from the day folder.
        case Papel::Cancelamento:
            // Its emission sent again (204), the status query, the event accepted;
            // the cancellation then stands for the note in the day folder.
            esperado = { u"OK-CAN-OK"_s };
            if (!temLinha(d.chave, {}, u"Nota foi Cancelada, Contabilizado"_s))
                f << quem + u": no line of its accepted cancellation in the event log"_s;
            break;
        }
        // The whole lists are compared, so a second file of the same key fails as surely as a
        // missing one.
        if (const QStringList visto = naPasta(dia, d.chave); visto != esperado)
            f << quem + u": the day folder holds {"_s + visto.join(u", "_s) + u"}, expected {"_s
                    + esperado.join(u", "_s) + u'}';
        confereConteudo(quem, d.chave);
    }

    // The start line first, then one synchronisation: sales, then products.
    QStringList tags;
    // A line is a tag line when characters 19 to 24 are blank. The tag column has nine characters,
    // which is why the texts compared below are cut short, as in "Início Ge".
    for (const LinhaLog &l : e.log)
        if (l.texto.mid(18, 6).trimmed().isEmpty())
            tags << l.tag.trimmed();
    if (tags.value(0) != u"Início Ge"_s)
        f << u"the event log does not begin with its start line"_s;
    const QStringList sincronizacao = { u"ABC Inic"_s, u"ABC Fim"_s, u"Prd Ini 1"_s, u"Prd Fim 1"_s };
    // Each search starts where the previous tag was found, so the four must appear in this order,
    // though other tag lines may stand between them. The first one missing ends the search, as
    // there is no position left to go on from.
    qsizetype de = 0;
    for (const QString &tag : sincronizacao) {
        de = tags.indexOf(tag, de);
        if (de < 0) {
            f << u"no \"%1\" line in its place in the event log (tag lines: %2)"_s.arg(
                tag, tags.join(u", "_s));
            break;
        }
    }

    // The lines are added up over all calls, so it does not matter how the tickets were divided
    // among them.
    int linhas = 0;
    for (const Comanda &c : e.comandas) {
        linhas += c.linhas;
        if (c.dia != e.dia)
            f << u"order tickets sent for the day %1"_s.arg(c.dia);
    }
    if (linhas != e.loja.linhasComanda)
        f << u"the back office received %1 order-ticket lines of %2"_s.arg(linhas).arg(e.loja.linhasComanda);
    if (e.ticketsPendentes)
        f << u"comandaprod.txt is still in Leitura"_s;

    // Calls and rows are kept apart because the checks differ: sales are counted in calls, one for
    // each terminal, and products in rows, however many calls carried them.
    QMap<QString, int> chamadas, linhasBackend;
    for (const Chamada &c : e.backend) {
        ++chamadas[c.procedimento];
        linhasBackend[c.procedimento] += c.linhas;
        if (!c.autorizada)
            f << c.procedimento + u": called without the key"_s;
    }
    // These three need at least one call; more are accepted.
    for (const QString &p : { u"upsert_finalizadoras"_s, u"upsert_faixahoraria"_s, u"upsert_abc"_s })
        if (chamadas.value(p) < 1)
            f << p + u": never called"_s;
    if (chamadas.value(u"upsert_vendas_pdv"_s) != e.loja.terminais.size())
        f << u"upsert_vendas_pdv: %1 calls for %2 terminals"_s.arg(chamadas.value(u"upsert_vendas_pdv"_s))
                 .arg(e.loja.terminais.size());
    if (linhasBackend.value(u"upsert_produto_erp"_s) != e.loja.produtosEmFalta)
        f << u"upsert_produto_erp: %1 products sent of the %2 to restock"_s
                 .arg(linhasBackend.value(u"upsert_produto_erp"_s))
                 .arg(e.loja.produtosEmFalta);
}

} // namespace

} // namespace demo
