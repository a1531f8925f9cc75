/*
 * Reads a PKCS#12 certificate and signs XML elements with its key, building the signature as text.
 * A CertificadoDigital goes from lerCertificadoPkcs12 to assinarElementoXml, and its falha has to
 * be looked at between the two. The digest is taken over the bytes handed in, since no
 * canonicaliser runs here: the caller writes the canonical form itself, with escaparTextoXml for
 * its texts. Nothing is kept between calls.
 */
#include "platform/nfe/CertificadoDigital.h"

#include <QCryptographicHash>
#include <QFile>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

namespace nfe {

CertificadoDigital lerCertificadoPkcs12(const QString& arquivo, const QString& senha) {
    CertificadoDigital c;
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) {
        c.falha = QStringLiteral("Não foi possível abrir o certificado digital %1.").arg(arquivo);
        return c;
    }
    if (!QSslCertificate::importPkcs12(&f, &c.chave, &c.certificado, &c.cadeia, senha.toUtf8())) {
        c.falha = QStringLiteral("Não foi possível ler o certificado digital (arquivo ou senha inválidos).");
        return c;
    }
    return c;
}

QByteArray escaparTextoXml(const QString& texto) {
    QByteArray r;
    const QByteArray u = texto.toUtf8();
    r.reserve(u.size());
    for (char ch : u) {
        // Works on UTF-8 bytes: those of an accented letter are all 0x80 or above, so none is
        // taken for a mark. A raw carriage return would be read back as a line feed by an XML
        // parser and change the digest, hence the reference. Quotes stay, so the result suits
        // texts, not attribute values.
        switch (ch) {
        case '&': r += "&amp;"; break;
        case '<': r += "&lt;"; break;
        case '>': r += "&gt;"; break;
        case '\r': r += "&#xD;"; break;
        default: r += ch;
        }
    }
    return r;
}

namespace {

QByteArray assinarRsaSha1(const QByteArray& dados, const QSslKey& chave, QString* falha) {
    const QByteArray pem = chave.toPem();
    // The BIO reads pem in place without a copy, so pem is declared first and outlives it.
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.constData(), static_cast<int>(pem.size())),
                                                  &BIO_free);
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> k(
        bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr, &EVP_PKEY_free);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    size_t tamanho = 0;
    // The first EVP_DigestSign has no output buffer and only gives the largest size the signature
    // can take; the second writes it and sets the real size, to which the array is cut. A 2048-bit
    // RSA key gives 256 bytes.
    if (!k || !ctx || EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha1(), nullptr, k.get()) != 1 ||
        EVP_DigestSign(ctx.get(), nullptr, &tamanho, reinterpret_cast<const unsigned char*>(dados.constData()),
                       static_cast<size_t>(dados.size())) != 1) {
        if (falha) *falha = QStringLiteral("Não foi possível assinar com a chave do certificado digital.");
        return {};
    }
    QByteArray assinatura(static_cast<qsizetype>(tamanho), '\0');
    if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(assinatura.data()), &tamanho,
                       reinterpret_cast<const unsigned char*>(dados.constData()),
                       static_cast<size_t>(dados.size())) != 1) {
        if (falha) *falha = QStringLiteral("Não foi possível assinar com a chave do certificado digital.");
        return {};
    }
    assinatura.resize(static_cast<qsizetype>(tamanho));
    return assinatura;
}

} // namespace

QByteArray assinarElementoXml(const QByteArray& canonico, const QString& id, const CertificadoDigital& cert,
                              QString* falha) {
    if (cert.chave.isNull() || cert.certificado.isNull()) {
        if (falha) *falha = QStringLiteral("Certificado digital sem chave para assinar.");
        return {};
    }
    const QByteArray digest = QCryptographicHash::hash(canonico, QCryptographicHash::Sha1).toBase64();
    // SignedInfo as written inside Signature; its canonical form carries the
    // namespace declaration it inherits from there.
    const QByteArray corpoSignedInfo =
        "<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"></CanonicalizationMethod>"
        "<SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\"></SignatureMethod>"
        "<Reference URI=\"#" + id.toLatin1() + "\"><Transforms>"
        "<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"></Transform>"
        "<Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"></Transform></Transforms>"
        "<DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"></DigestMethod>"
        "<DigestValue>" + digest + "</DigestValue></Reference>";
    // What is signed is this form, with the namespace written on SignedInfo; the element returned
    // leaves it to Signature. Both take corpoSignedInfo, so an edit there reaches the two alike.
    const QByteArray signedInfoCanonico =
        "<SignedInfo xmlns=\"http://www.w3.org/2000/09/xmldsig#\">" + corpoSignedInfo + "</SignedInfo>";
    const QByteArray valor = assinarRsaSha1(signedInfoCanonico, cert.chave, falha);
    if (valor.isEmpty()) return {};
    return "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>" + corpoSignedInfo +
           "</SignedInfo><SignatureValue>" + valor.toBase64() + "</SignatureValue><KeyInfo><X509Data><X509Certificate>" +
           cert.certificado.toDer().toBase64() + "</X509Certificate></X509Data></KeyInfo></Signature>";
}

} // namespace nfe
