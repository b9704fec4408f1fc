/*
 * Holds the back-office connection settings in globals and uploads the order-ticket file in
 * batches. Settings travel from ClObjetoIni into the globals (Parametriza) and from there into
 * FDConnection1 (ParametrizaServidor); Conecta opens the connection with whatever was applied
 * last. GravaComandas drives the upload: it first recovers an interrupted one, checks the server,
 * moves the ticket file to its work name, sends the lines and hands the unsent ones to devolve.
 * The work file on disk is what lets a later call resume.
 */
#include "gerenciador/BancoRetaguarda.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <exception>

#include "foundation/Data_Modulo1.h"
#include "foundation/FuncArquivos.h"
#include "foundation/FuncIdentificadores.h"
#include "foundation/FuncLog.h"
#include "foundation/ObjetoIni.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/TextFile.h"

namespace gerenciador {

QString pDatabaseNome;
QString pDatabaseEndereco;
QString pDatabaseUsuario;
QString pDatabaseSenha;
int pPorta = 0;

} // namespace gerenciador

namespace {

constexpr int kLote = 1000;
constexpr quint16 kTentativasPing = 6;
constexpr quint16 kBufferPing = 16;

} // namespace

TBancoRetaguarda::TBancoRetaguarda()
    : FDConnection1(TFuncGerais::NovaConexaoRetaguarda(QStringLiteral("Tela_Gerenciador")))
{
}

TBancoRetaguarda::~TBancoRetaguarda()
{
    TFuncGerais::RemoveConexaoRetaguarda(FDConnection1);
}

bool TBancoRetaguarda::Parametriza()
{
    if (!ClObjetoIni)
        return false;
    // The four texts are copied before the port is converted, so a port that is not a number
    // leaves them already replaced while pPorta keeps its former value.
    try {
        gerenciador::pDatabaseNome = ClObjetoIni->BancoNome;
        gerenciador::pDatabaseEndereco = ClObjetoIni->BancoEndereco;
        gerenciador::pDatabaseUsuario = ClObjetoIni->BancoUsuario;
        gerenciador::pDatabaseSenha = ClObjetoIni->BancoSenha;
        gerenciador::pPorta = rtl::StrToInt(ClObjetoIni->BancoPorta);
    } catch (const std::exception &e) {
        TFuncGerais::GravaTag(QStringLiteral("Par Serv"), QString::fromUtf8(e.what()));
        return false;
    }
    if (!TFuncGerais::Ping(ClObjetoIni->BancoEndereco, kTentativasPing, kBufferPing)) {
        TFuncGerais::GravaTag(
            QStringLiteral("Par Serv"), QStringLiteral("Erro ao Tentar Conexão com Banco de Dados"));
        return false;
    }
    return true;
}

bool TBancoRetaguarda::ParametrizaServidor()
{
    return TFuncGerais::AplicaConexaoRetaguarda(FDConnection1, gerenciador::pDatabaseNome,
        gerenciador::pDatabaseEndereco, gerenciador::pDatabaseUsuario, gerenciador::pPorta,
        gerenciador::pDatabaseSenha);
}

bool TBancoRetaguarda::Conecta()
{
    // A connection already open is accepted as it is, without asking the server again.
    if (FDConnection1.isOpen() || FDConnection1.open())
        return true;
    const QSqlError erro = FDConnection1.lastError();
    TFuncGerais::GravaTag(
        TFuncGerais::ErroAutenticacaoBanco(erro) ? QStringLiteral("Conec Err") : QStringLiteral("Con,timeo"),
        rtl::Copy(TFuncGerais::MensagemErroBanco(erro), 1, 60));
    return false;
}

bool TBancoRetaguarda::Desconecta()
{
    if (!FDConnection1.isOpen())
        return true;
    FDConnection1.close();
    if (!FDConnection1.isOpen())
        return true;
    TFuncGerais::GravaTag(QStringLiteral("Desconect"),
        rtl::Copy(TFuncGerais::MensagemErroBanco(FDConnection1.lastError()), 1, 60));
    return false;
}

QString TBancoRetaguarda::NomeTrabalho(const QString &lArq)
{
    return rtl::resolvePath(lArq + QStringLiteral(".envio"));
}

bool TBancoRetaguarda::enviaLote(const QString &dia, const QString &tripa)
{
    // The query lives only inside this call, so it is gone before GravaComandas reaches
    // Desconecta.
    QSqlQuery query(FDConnection1);
    if (!query.prepare(QStringLiteral("SELECT ins_comprod_001(:cData, :cTripa)")))
        return false;
    query.bindValue(QStringLiteral(":cData"), dia);
    query.bindValue(QStringLiteral(":cTripa"), tripa);
    return query.exec();
}

bool TBancoRetaguarda::devolve(const QString &arquivo, const QString &trabalho, const QStringList &linhas)
{
    // With nothing to put back neither file is touched; removing the work file is left to the
    // caller.
    if (linhas.isEmpty())
        return true;
    // No terminal wrote meanwhile: the lines become the ticket file again, in
    // their order. The rename never replaces a ticket file that appeared since.
    if (!rtl::fileExists(arquivo) && rtl::writeTextLines(trabalho, linhas)
        && QFile::rename(trabalho, arquivo))
        return true;
    // Otherwise they are appended as a terminal appends, so that nothing a
    // terminal is writing at this moment can be overwritten.
    const QString atual = rtl::resolvePath(arquivo);
    // The block carries separators only between its lines. If the ticket file does not end in a
    // line feed, one more goes in front, or the first returned line would be glued to the
    // terminal's last one.
    QString bloco = linhas.join(QStringLiteral("\r\n"));
    QFile existente(atual);
    if (existente.open(QIODevice::ReadOnly) && existente.size() > 0 && existente.seek(existente.size() - 1)
        && existente.read(1) != "\n")
        bloco.prepend(QStringLiteral("\r\n"));
    existente.close();
    return rtl::appendTextLine(atual, bloco);
}

bool TBancoRetaguarda::recuperaTrabalho(const QString &arquivo, const QString &trabalho)
{
    if (!rtl::fileExists(trabalho))
        return true;
    // With no newer ticket file the work file just takes its old name back. If both exist, or the
    // rename fails, the lines are read and returned through devolve.
    if (!rtl::fileExists(arquivo) && QFile::rename(trabalho, arquivo))
        return true;
    const rtl::TextReadResult lidas = rtl::readTextLines(trabalho);
    // The work file is deleted only after devolve succeeded. It may be gone by then, since devolve
    // can rename it into the ticket file.
    return lidas.ok && devolve(arquivo, trabalho, lidas.lines)
        && (!rtl::fileExists(trabalho) || rtl::deleteFile(trabalho));
}

bool TBancoRetaguarda::GravaComandas(const QString &lArq)
{
    const QString trabalho = NomeTrabalho(lArq);
    // A work file alone is reason enough to go on: it holds lines of an earlier upload.
    if (!rtl::fileExists(lArq) && !rtl::fileExists(trabalho))
        return true;
    // An upload that was cut short left its lines under the work name.
    const QString arquivo = rtl::resolvePath(lArq);
    if (!recuperaTrabalho(arquivo, trabalho))
        return false;

    // This refreshes the globals only; FDConnection1 keeps the settings applied before. The ping
    // below decides whether the upload goes on.
    Parametriza();
    if (!TFuncGerais::Ping(gerenciador::pDatabaseEndereco, kTentativasPing, kBufferPing))
        return false;
    if (!Conecta())
        return false;

    // Taken once, so that every batch carries the same day even if midnight passes during the
    // upload.
    const QString dia = TFuncGerais::Dat_Car(rtl::Date());
    // Moved only once the connection is open, so a server that cannot be reached leaves the ticket
    // file where it was.
    if (!QFile::rename(arquivo, trabalho)) {
        Desconecta();
        return false;
    }
    const rtl::TextReadResult lidas = rtl::readTextLines(trabalho);
    if (!lidas.ok) {
        recuperaTrabalho(arquivo, trabalho);
        Desconecta();
        return false;
    }
    const QStringList &linhas = lidas.lines;

    qsizetype enviadas = 0;
    // enviadas advances only after a batch succeeded. With 2,500 lines the batches are 1,000,
    // 1,000 and 500; if the third fails, enviadas stays at 2,000 and the last 500 lines are put
    // back.
    while (enviadas < linhas.size()) {
        const QStringList lote = linhas.mid(enviadas, kLote);
        if (!enviaLote(dia, lote.join(u'|')))
            break;
        enviadas += lote.size();
    }
    Desconecta();

    // A terminal that had the file open as it was moved may still have added
    // lines to it; they are not lost with it.
    QStringList restantes = linhas.mid(enviadas);
    // Lines past the first count are the late ones: 2,500 read at first and 2,503 now means the
    // last 3 join the unsent lines.
    const rtl::TextReadResult relidas = rtl::readTextLines(trabalho);
    if (relidas.ok && relidas.lines.size() > linhas.size())
        restantes += relidas.lines.mid(linhas.size());

    if (devolve(arquivo, trabalho, restantes)) {
        // After an append, or with nothing left, the work file still holds sent lines; kept, it
        // would be recovered by the next call and sent again.
        if (rtl::fileExists(trabalho))
            rtl::deleteFile(trabalho);
    } else {
        // The work file then holds exactly what is left, for the next upload.
        rtl::writeTextLines(trabalho, restantes);
    }
    return enviadas == linhas.size();
}
