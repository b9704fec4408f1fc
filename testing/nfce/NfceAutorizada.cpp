/*
 * Produces an authorised test note without contacting SEFAZ: the builder's document is signed, a
 * protocol is written around its key and digest, and the component joins the two. It uses the
 * component's own note list as workspace, so notes the caller had loaded are gone afterwards.
 */
#include "testing/nfce/NfceAutorizada.h"

#include "platform/nfe/TACBrNFe.h"
#include "platform/nfe/XmlDocument.h"
#include "testing/nfce/NfceBuilder.h"

QByteArray nfceAutorizada(
    TACBrNFe &nfe, const NfceBuilder &builder, const QString &nProt, const QDateTime &dhRecbto)
{
    const QByteArray assinada = builder.build(nfe);
    const QString texto = QString::fromUtf8(assinada);
    // 13 is the length of the opening tag. Copying the signed document's digest makes digVal agree
    // with it.
    const qsizetype inicio = texto.indexOf(u"<DigestValue>") + 13;
    const QString digest = texto.mid(inicio, texto.indexOf(u"</DigestValue>") - inicio);
    const QString prot = QStringLiteral("<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb>"
                                        "<verAplic>SP_NFCE_PL_009_V400</verAplic><chNFe>")
        + builder.chave() + QStringLiteral("</chNFe><dhRecbto>") + nfe::formatarDataHoraUTC(dhRecbto)
        + QStringLiteral("</dhRecbto><nProt>") + nfe::escape(nProt) + QStringLiteral("</nProt><digVal>")
        + digest
        + QStringLiteral(
            "</digVal><cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe>");
    // build leaves the list empty, so the signed bytes are loaded again; nota refers into that
    // list and must be read before the final Clear.
    nfe.NotasFiscais.Clear();
    nfe.NotasFiscais.LoadFromString(assinada);
    NotaFiscal &nota = nfe.NotasFiscais.Items[0];
    nota.AnexarProtocolo(prot.toUtf8());
    const QByteArray resultado = nota.XML();
    nfe.NotasFiscais.Clear();
    return resultado;
}
