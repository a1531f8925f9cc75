#include "core/ConexaoBanco.h"

#include "core/DataModulo.h"
#include "core/Embaralhador.h"
#include "platform/db/DialogoConexao.h"
#include "platform/db/StringConexao.h"
#include "platform/fs/Pastas.h"
#include "platform/ini/ArquivoIni.h"
#include "platform/ui/Mensagem.h"

#include <QDebug>
#include <QFileInfo>

namespace {

// The message of the exception being handled.
QString causaDaFalha() {
    try {
        throw;
    } catch (const std::exception& e) {
        return mensagemDe(e);
    } catch (...) {
        return QStringLiteral("erro desconhecido");
    }
}

} // namespace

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
        dm.Conexao.fechar();
        dm.Conexao.definirPastaBase(pastaInstalacao());
        dm.Conexao.definirStringConexao(embaralharTexto(QStringLiteral("D"), embaralhado));
        dm.Conexao.abrir();
        return true;
    } catch (...) {
        // The cause goes to the program's log (the driver's text: no connection string, no password).
        qWarning().noquote() << QStringLiteral("Falha ao conectar com o banco de dados: ") + causaDaFalha();
        ui::mostrar({QStringLiteral("Não foi possível conectar com o banco de dados.\rEntre em contato com o suporte do sistema"),
                     QStringLiteral("Atenção"), ui::Icone::Aviso, ui::Botoes::Ok, ui::Resposta::Ok},
                    pai);
        return false;
    }
}
