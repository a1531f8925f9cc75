#include "fiscal/ConfiguracaoNFCe.h"

#include "core/Embaralhador.h"
#include "platform/ini/ArquivoIni.h"

#include <QDir>

nfe::ConfiguracaoEnvio lerConfiguracaoNFCe(const QString& caminhoIni, const QString& pastaInstalacao,
                                           const QString& proxyNFe, const QString& proxyUsuario,
                                           const QString& proxySenha) {
    ArquivoIni ini(caminhoIni);
    ini.carregar();
    nfe::ConfiguracaoEnvio c;
    const QString cert = QStringLiteral("Certificado");
    const QString arquivo = ini.texto(cert, QStringLiteral("Arquivo")).trimmed();
    c.arquivoPkcs12 = arquivo.isEmpty() || !QDir::isRelativePath(arquivo) ? arquivo : QDir(pastaInstalacao).filePath(arquivo);
    const QString senha = ini.texto(cert, QStringLiteral("Senha")).trimmed();
    c.senhaPkcs12 = senha.isEmpty() ? QString() : embaralharTexto(QStringLiteral("D"), senha);
    c.arquivoAutoridades = ini.texto(cert, QStringLiteral("Autoridades")).trimmed();
    // A whole number of seconds only: the leading digits of «2a» or «0x10»
    // would cut each request after 2 s or 1 s, a wait nobody wrote; such a
    // value keeps the default, and the log says which key was not taken (the
    // resend runs unattended, and refusing would leave the notes unsent).
    c.tempoLimiteMs = qBound(1, ini.inteiroDaChaveOuPadrao(cert, QStringLiteral("TempoLimite"), 30), 300) * 1000;
    static const char* const autorizadores[] = {"SVRS", "AM", "SVAN", "CE", "PE", "BA3", "MG", "SP",
                                                "PR",   "RS", "MS",   "MT", "GO", "SVC-AN"};
    for (const auto& [secao, tpAmb] : {std::pair{QStringLiteral("Producao"), 1}, {QStringLiteral("Homologacao"), 2}}) {
        for (const char* a : autorizadores) {
            for (const QString& servico : {QStringLiteral("Autorizacao"), QStringLiteral("Consulta"), QStringLiteral("Evento")}) {
                const QString url =
                    ini.texto(secao, QString::fromLatin1(a) + QLatin1Char('.') + servico).trimmed();
                if (!url.isEmpty())
                    c.enderecos[QString::fromLatin1(a) + QLatin1Char('|') + QString::number(tpAmb) + QLatin1Char('|') +
                                servico] = url;
            }
        }
    }
    // The authoriser codes the send uses in lower case name the same services.
    const QString proxy = proxyNFe.trimmed();
    if (!proxy.isEmpty()) {
        // A port is a whole number from 1 to 65535. After a ":" anything else
        // («0», «70000», «31a8») is no port: the whole text stays the host and
        // the connection fails naming it, never sent to a port nobody wrote.
        const qsizetype dp = proxy.lastIndexOf(QLatin1Char(':'));
        const std::optional<int> porta = dp > 0 ? inteiroDoTexto(proxy.mid(dp + 1)) : std::nullopt;
        const bool comPorta = porta && *porta > 0 && *porta < 65536;
        c.proxyHost = comPorta ? proxy.left(dp) : proxy;
        c.proxyPorta = static_cast<quint16>(comPorta ? *porta : 8080);
        c.proxyUsuario = proxyUsuario;
        c.proxySenha = proxySenha;
    }
    return c;
}
