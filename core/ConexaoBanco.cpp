#include "core/ConexaoBanco.h"

#include "core/DataModulo.h"
#include "core/Embaralhador.h"
#include "core/PerfilInstalacao.h"
#include "platform/Excecao.h"
#include "platform/db/DialogoConexao.h"
#include "platform/db/StringConexao.h"
#include "platform/fs/Pastas.h"
#include "platform/ini/ArquivoIni.h"
#include "platform/ui/Mensagem.h"

#include <QFileInfo>

int lerEsperaPorBloqueio(const QString& caminhoIni) {
    ArquivoIni ini(caminhoIni);
    if (QFileInfo::exists(caminhoIni)) ini.carregar();
    const QString valor = ini.texto(QStringLiteral("Banco"), QStringLiteral("EsperaPorBloqueio")).trimmed();
    if (valor.isEmpty()) return 30;
    bool ok = false;
    const int segundos = valor.toInt(&ok);
    // At most a day: the wait is bounded, and the milliseconds fit.
    if (!ok || segundos <= 0 || segundos > 86400)
        throw Excecao(QStringLiteral("O valor de [Banco] EsperaPorBloqueio em %1 deve ser um número inteiro de "
                                     "segundos entre 1 e 86400.")
                          .arg(QString::fromLatin1(ARQUIVO_INSTALACAO)));
    return segundos;
}

bool conectarBancoDeDados(TDModulo& dm, QWidget* pai, const PedirConexao& pedir) {
    const QString arquivo = caminhoNaInstalacao(QStringLiteral("ConfSQL.ini"));
    QString embaralhado;
    try {
        ArquivoIni ini(arquivo);
        if (QFileInfo::exists(arquivo)) {
            ini.carregar();
            embaralhado = ini.texto(QStringLiteral("BD"), QStringLiteral("Path"));
        } else {
            ui::mostrar({QStringLiteral("Configure a Conexão com o Banco SQL Server"), QStringLiteral("Conexão"),
                         ui::Icone::Aviso, ui::Botoes::Ok, ui::Resposta::Ok},
                        pai);
            const std::optional<QString> escolhida =
                pedir ? pedir(db::MODELO_STRING_CONEXAO) : db::DialogoConexao::pedir(db::MODELO_STRING_CONEXAO, pai);
            // A cancelled dialog writes nothing: the next start asks again
            // instead of reading an unusable connection for ever.
            if (escolhida) {
                embaralhado = embaralharTexto(QStringLiteral("C"), *escolhida);
                ini.gravar(QStringLiteral("BD"), QStringLiteral("Path"), embaralhado);
                ini.salvar();
            }
        }
    } catch (...) {
        ui::mostrar({QStringLiteral("Erro ao carregar o arquivo de Inicialização. \rEntre em contato com o Suporte do Sistema!"),
                     QStringLiteral("Erro"), ui::Icone::Erro, ui::Botoes::Ok, ui::Resposta::Ok},
                    pai);
    }

    try {
        dm.Conexao.definirEsperaPorBloqueio(
            lerEsperaPorBloqueio(caminhoNaInstalacao(QString::fromLatin1(ARQUIVO_INSTALACAO))) * 1000);
    } catch (const std::exception& e) {
        ui::mostrar({mensagemDe(e), QStringLiteral("Atenção"), ui::Icone::Aviso, ui::Botoes::Ok, ui::Resposta::Ok},
                    pai);
        return false;
    }

    try {
        dm.Conexao.fechar();
        dm.Conexao.definirPastaBase(pastaInstalacao());
        dm.Conexao.definirStringConexao(embaralharTexto(QStringLiteral("D"), embaralhado));
        dm.Conexao.abrir();
        return true;
    } catch (...) {
        ui::mostrar({QStringLiteral("Não foi possível conectar com o banco de dados.\rEntre em contato com o suporte do sistema"),
                     QStringLiteral("Atenção"), ui::Icone::Aviso, ui::Botoes::Ok, ui::Resposta::Ok},
                    pai);
        return false;
    }
}
