/*
 * Builds a signed lot of cancellation events. Callers fill items through the Evento collection,
 * which works on the deque of its owner, and then call GerarXML. That checks each item in turn,
 * writes its XML, signs it, stores the signed event in the item and appends the same bytes to the
 * lot. The first invalid field stops the whole lot with an exception.
 */
#include "platform/nfe/EventoNFe.h"

#include "platform/nfe/ChaveAcesso.h"
#include "platform/nfe/NFeException.h"
#include "platform/nfe/SSL.h"
#include "platform/nfe/TextoSefaz.h"
#include "platform/nfe/XmlDocument.h"
#include "platform/nfe/XmlSigner.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Strings.h"

// The sequence is padded to two digits, so 1 gives "01" and, with a 44-digit key, the Id always
// has 2 + 6 + 44 + 2 = 54 characters.
QString TInfEvento::id() const
{
    return QStringLiteral("ID110111") + chNFe + QString::number(nSeqEvento).rightJustified(2, u'0');
}

// The method is const yet returns a modifiable item, because the item belongs to the owner and not
// to the collection.
TEventoItem &TEventoNFe::TEventoCollection::operator[](int i) const
{
    if (i < 0 || i >= int(owner->m_items.size()))
        throw EACBrNFeException(QStringLiteral("Evento inexistente: índice %1").arg(i));
    return owner->m_items[size_t(i)];
}

// If a later item fails, the items before it already hold their new XML while the failing one and
// those after it keep what they had.
QByteArray TEventoNFe::GerarXML(int idLote)
{
    if (m_items.empty())
        throw EACBrNFeException(QStringLiteral("Nenhum evento adicionado"));
    if (idLote < 0)
        throw EACBrNFeException(QStringLiteral("Número do lote de eventos inválido"));
    QByteArray lote = "<envEvento xmlns=\"" + QByteArray(nfe::kNfeNamespace) + "\" versao=\"1.00\"><idLote>"
        + QByteArray::number(idLote) + "</idLote>";
    const int tpAmb = nfe::codigoAmbiente(m_configuracoes->WebServices.Ambiente);
    for (TEventoItem &item : m_items) {
        const TInfEvento &e = item.InfEvento;
        const QString chave = e.chNFe.trimmed();
        if (!nfe::chaveValida(chave))
            throw EACBrNFeException(QStringLiteral("Chave de acesso inválida no evento: ") + chave);
        QString autor = e.CNPJ.trimmed();
        // Eleven digits select the CPF element; any other author must pass cnpjValido.
        const bool cpf = autor.size() == 11 && rtl::allAsciiDigits(autor);
        if (!cpf && !nfe::cnpjValido(autor))
            throw EACBrNFeException(QStringLiteral("CNPJ: ") + autor + QStringLiteral(", inválido."));
        const QString nProt = e.detEvento.nProt.trimmed();
        if (nProt.size() != 15 || !rtl::allAsciiDigits(nProt))
            throw EACBrNFeException(QStringLiteral("Protocolo de autorização inválido no evento: ") + nProt);
        // The length is measured after blanks are collapsed and the text is treated, but before
        // XML escaping, so an "&" counts as one character and not as "&amp;".
        const QString just = nfe::tratarTexto(m_configuracoes->Geral, e.detEvento.xJust.simplified());
        if (just.size() < 15 || just.size() > 255)
            throw EACBrNFeException(
                QStringLiteral("Justificativa do cancelamento deve ter de 15 a 255 caracteres"));
        if (e.nSeqEvento < 1 || e.nSeqEvento > 20)
            throw EACBrNFeException(QStringLiteral("Sequência do evento inválida: %1").arg(e.nSeqEvento));
        // The first two digits of a key are its state code: a key starting with 35 gives cOrgao
        // 35.
        const int cOrgao = e.cOrgao != 0 ? e.cOrgao : chave.left(2).toInt();
        const QDateTime when = e.dhEvento.isValid() ? e.dhEvento : rtl::Now();
        // The copy carries the trimmed key, so the Id and chNFe agree while the caller's item
        // keeps its own text.
        TInfEvento fixed = e;
        fixed.chNFe = chave;
        const QString xml = QStringLiteral("<evento xmlns=\"") + QLatin1String(nfe::kNfeNamespace)
            + QStringLiteral("\" versao=\"1.00\"><infEvento Id=\"") + fixed.id()
            + QStringLiteral("\"><cOrgao>") + QString::number(cOrgao) + QStringLiteral("</cOrgao><tpAmb>")
            + QString::number(tpAmb) + QStringLiteral("</tpAmb>")
            + (cpf ? QStringLiteral("<CPF>") + autor + QStringLiteral("</CPF>")
                   : QStringLiteral("<CNPJ>") + autor + QStringLiteral("</CNPJ>"))
            + QStringLiteral("<chNFe>") + chave + QStringLiteral("</chNFe><dhEvento>")
            + nfe::formatarDataHoraUTC(when)
            + QStringLiteral("</dhEvento><tpEvento>110111</tpEvento><nSeqEvento>")
            + QString::number(e.nSeqEvento) + QStringLiteral("</nSeqEvento><verEvento>")
            + nfe::escape(e.versaoEvento) + QStringLiteral("</verEvento><detEvento versao=\"")
            + nfe::escape(e.detEvento.versao) + QStringLiteral("\"><descEvento>")
            + nfe::escape(e.detEvento.descEvento) + QStringLiteral("</descEvento><nProt>") + nProt
            + QStringLiteral("</nProt><xJust>") + nfe::escape(just)
            + QStringLiteral("</xJust></detEvento></infEvento></evento>");
        const QByteArray signedDoc
            = nfe::XmlSigner::signDocument(xml.toUtf8(), "infEvento", m_ssl->certificadoValido());
        // An XML declaration may stand only at the start of a document, so it is cut from each
        // event and put once before the lot.
        item.XML = signedDoc.mid(int(qstrlen(nfe::kXmlDeclaration)));
        lote += item.XML;
    }
    lote += "</envEvento>";
    return QByteArray(nfe::kXmlDeclaration) + lote;
}
