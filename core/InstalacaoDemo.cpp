#include "core/InstalacaoDemo.h"

#include "core/Embaralhador.h"
#include "platform/Excecao.h"
#include "platform/db/Conexao.h"
#include "platform/db/Esquema.h"
#include "platform/ini/ArquivoIni.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

void escreverSeFaltar(const QString& caminho, const QByteArray& conteudo, bool executavel = false) {
    if (QFileInfo::exists(caminho)) return;
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly) || f.write(conteudo) != conteudo.size())
        throw Excecao(QStringLiteral("Não foi possível criar o arquivo %1.").arg(caminho));
    f.close();
    if (executavel)
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther);
}

} // namespace

void criarInstalacaoDemo(const QString& pasta) {
    QDir dir(pasta);
    if (!dir.mkpath(QStringLiteral(".")))
        throw Excecao(QStringLiteral("Não foi possível criar a pasta %1.").arg(pasta));

    const QString confSql = dir.filePath(QStringLiteral("ConfSQL.ini"));
    if (!QFileInfo::exists(confSql))
        ArquivoIni::gravarTexto(confSql, QStringLiteral("BD"), QStringLiteral("Path"),
                                embaralharTexto(QStringLiteral("C"), QStringLiteral("Provider=SQLite;Data Source=demo.db")));

    const bool novo = !QFileInfo::exists(dir.filePath(QStringLiteral("demo.db")));
    {
        db::Conexao c(QStringLiteral("Demo"));
        c.definirPastaBase(pasta);
        c.definirStringConexao(QStringLiteral("Provider=SQLite;Data Source=demo.db"));
        c.abrir();
        db::prepararEsquema(c);
        if (novo) db::carregarDadosDemo(c);
    }

    const QString quorvel = dir.filePath(QStringLiteral("Quorvel.ini"));
    if (!QFileInfo::exists(quorvel)) {
        ArquivoIni ini(quorvel);
        ini.carregar();
        const struct { const char* secao; const char* chave; const char* valor; } chaves[] = {
            {"Porta_Balanca", "porta", ""},
            {"MARCA_BALANCA", "tipo", ""},
            {"VELOCIDADE_PORTA_BALANCA", "velocidade", ""},
            {"IMP_KELV", "flag", ""},
            {"PORTAIMP_KELV", "Porta", ""},
            {"PosPrinter_KELV", "Modelo", "0"},
            {"numeroTokenCertificado", "numeroToken", "000001"},
            {"dllIntegracaoNF", "integrador", "1"},
            {"IMP_FISCAL", "flag", "N"},
            {"CAIXA", "numero", "1"},
            {"FOCONAPREVENDA", "flag", "N"},
        };
        for (const auto& k : chaves)
            ini.gravar(QString::fromLatin1(k.secao), QString::fromLatin1(k.chave), QString::fromLatin1(k.valor));
        ini.salvar();
    }

    escreverSeFaltar(dir.filePath(QStringLiteral("Texto.txt")), QByteArray());
    // The demo has no printer: the receipts handed to the print commands are
    // appended to a file beside them.
    escreverSeFaltar(dir.filePath(QStringLiteral("print.sh")),
                     "#!/bin/sh\n# Prints Texto.txt. Point it at a printer, e.g.: lp -o raw -d CAIXA Texto.txt\n"
                     "cd \"$(dirname \"$0\")\" && cat Texto.txt >> impressos.txt\n",
                     true);
    escreverSeFaltar(dir.filePath(QStringLiteral("printsenha.sh")),
                     "#!/bin/sh\n# Prints the panel ticket. Point it at a printer, e.g.: lp -o raw -d SENHA Texto.txt\n"
                     "cd \"$(dirname \"$0\")\" && cat Texto.txt >> senhas.txt\n",
                     true);
}
