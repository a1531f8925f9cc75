#include "core/ConexaoBanco.h"

#include "core/Atualizacao.h"
#include "core/DataModulo.h"
#include "core/Embaralhador.h"
#include "core/PerfilInstalacao.h"
#include "platform/Excecao.h"
#include "platform/db/DialogoConexao.h"
#include "platform/db/Esquema.h"
#include "platform/db/StringConexao.h"
#include "platform/db/VerificacaoBanco.h"
#include "platform/db/Conexao.h"
#include "platform/fs/Pastas.h"
#include "platform/ini/ArquivoIni.h"
#include "platform/ui/Mensagem.h"

#include <QDebug>
#include <QFileInfo>

namespace {

// A wait of [Banco] in seconds; `padrao` when the key is absent or empty.
int lerSegundosDoBanco(const QString& caminhoIni, const QString& chave, int padrao) {
    ArquivoIni ini(caminhoIni);
    if (QFileInfo::exists(caminhoIni)) ini.carregar();
    const QString valor = ini.texto(QStringLiteral("Banco"), chave).trimmed();
    if (valor.isEmpty()) return padrao;
    const std::optional<int> segundos = inteiroDoTexto(valor);
    // At most a day: the wait is bounded, and the milliseconds fit.
    if (!segundos || *segundos <= 0 || *segundos > 86400)
        throw Excecao(QStringLiteral("O valor de [Banco] %1 em %2 deve ser um número inteiro de "
                                     "segundos entre 1 e 86400.")
                          .arg(chave, QString::fromLatin1(ARQUIVO_INSTALACAO)));
    return *segundos;
}

} // namespace

int lerEsperaPorBloqueio(const QString& caminhoIni) {
    return lerSegundosDoBanco(caminhoIni, QStringLiteral("EsperaPorBloqueio"), 30);
}

int lerTempoDeComando(const QString& caminhoIni) {
    return lerSegundosDoBanco(caminhoIni, QStringLiteral("TempoDeComando"), 90);
}

QString conexaoQueOConfSqlNaoGuarda(const QString& stringConexao) {
    const QString fora = caracteresQueNaoVoltam(stringConexao);
    if (fora.isEmpty()) return {};
    QStringList nomes;
    for (const QChar c : fora)
        nomes << QString(QStringLiteral("«") + (c.unicode() == 0 ? QStringLiteral("NUL") : QString(c)) +
                         QStringLiteral("»"));
    QString quais = QStringLiteral("o caractere ") + nomes.last();
    if (nomes.size() > 1)
        quais = QStringLiteral("os caracteres ") + QStringList(nomes.mid(0, nomes.size() - 1)).join(QStringLiteral(", ")) +
                QStringLiteral(" e ") + nomes.last();
    const bool um = nomes.size() == 1;
    return QStringLiteral("A conexão informada tem %1, que o ConfSQL.ini não guarda (%2); nada foi gravado. %3 na "
                          "senha ou no nome do banco ou do arquivo e configure a conexão de novo.")
        .arg(quais, um ? QStringLiteral("voltaria como outro") : QStringLiteral("voltariam como outros"),
             um ? QStringLiteral("Troque-o") : QStringLiteral("Troque-os"));
}

namespace {

const QString ERRO_ARQUIVO =
    QStringLiteral("Erro ao carregar o arquivo de Inicialização. \rEntre em contato com o Suporte do Sistema!");

// Whether a connection string opens and can be kept: empty when it does,
// else why not (a SQLite file that does not exist is not created here).
QString testarConexao(const QString& stringConexao) {
    const QString naoGuardada = conexaoQueOConfSqlNaoGuarda(stringConexao);
    if (!naoGuardada.isEmpty()) return naoGuardada;
    const QString ausente = db::arquivoSqliteAusente(stringConexao, pastaInstalacao());
    if (!ausente.isEmpty()) return QStringLiteral("O arquivo do banco de dados não existe: %1").arg(ausente);
    try {
        db::Conexao c(QStringLiteral("TesteDaConexao"));
        c.definirPastaBase(pastaInstalacao());
        c.definirStringConexao(stringConexao);
        c.abrir();
        return {};
    } catch (const std::exception& e) {
        return mensagemDe(e);
    }
}

std::optional<QString> pedirAoOperador(const PedirConexao& pedir, QWidget* pai) {
    if (pedir) return pedir(db::MODELO_STRING_CONEXAO);
    // Started without a screen: there is nobody to answer the dialog.
    if (ui::saidaDeTextoAtiva()) return std::nullopt;
    return db::DialogoConexao::pedir(db::MODELO_STRING_CONEXAO, pai, testarConexao);
}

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
        bool pedirConexao = !QFileInfo::exists(arquivo);
        bool gravar = pedirConexao;
        if (!pedirConexao) {
            try {
                ini.carregar();
                embaralhado = ini.texto(QStringLiteral("BD"), QStringLiteral("Path"));
            } catch (const Excecao& e) {
                // A file that cannot be read: said so, and the connection is
                // asked for this start (the file is not written over).
                ui::mostrar({ERRO_ARQUIVO + QStringLiteral("\r") + mensagemDe(e) +
                                 QStringLiteral("\rInforme a conexão com o banco de dados."),
                             QStringLiteral("Erro"), ui::Icone::Erro, ui::Botoes::Ok, ui::Resposta::Ok},
                            pai);
                pedirConexao = true;
            }
        } else {
            // The engine is chosen in the dialog that follows, whose prompt names it.
            ui::mostrar({QStringLiteral("Configure a Conexão com o Banco de Dados."), QStringLiteral("Conexão"),
                         ui::Icone::Aviso, ui::Botoes::Ok, ui::Resposta::Ok},
                        pai);
        }
        if (pedirConexao) {
            // A cancelled dialog writes nothing: the next start asks again
            // instead of reading an unusable connection for ever.
            if (const std::optional<QString> escolhida = pedirAoOperador(pedir, pai)) {
                // Kept as another text, it would fail now and at every start.
                const QString naoGuardada = conexaoQueOConfSqlNaoGuarda(*escolhida);
                if (!naoGuardada.isEmpty()) {
                    ui::mostrar({naoGuardada, QStringLiteral("Atenção"), ui::Icone::Aviso, ui::Botoes::Ok,
                                 ui::Resposta::Ok},
                                pai);
                    return false;
                }
                embaralhado = embaralharTexto(QStringLiteral("C"), *escolhida);
                if (gravar) {
                    ini.gravar(QStringLiteral("BD"), QStringLiteral("Path"), embaralhado);
                    ini.salvar();
                }
            }
        }
    } catch (...) {
        ui::mostrar({ERRO_ARQUIVO, QStringLiteral("Erro"), ui::Icone::Erro, ui::Botoes::Ok, ui::Resposta::Ok}, pai);
    }

    // A text that does not unscramble is a connection failure (below).
    std::optional<QString> stringConexao;
    try {
        stringConexao = embaralharTexto(QStringLiteral("D"), embaralhado);
    } catch (...) {
    }
    // A SQLite file that is not there is an error, never a new empty database.
    const QString ausente = stringConexao ? db::arquivoSqliteAusente(*stringConexao, pastaInstalacao()) : QString();
    if (!ausente.isEmpty()) {
        ui::mostrar({QStringLiteral("O arquivo do banco de dados indicado no ConfSQL.ini não existe:\r") + ausente,
                     QStringLiteral("Atenção"), ui::Icone::Aviso, ui::Botoes::Ok, ui::Resposta::Ok},
                    pai);
        return false;
    }

    try {
        const QString instalacao = caminhoNaInstalacao(QString::fromLatin1(ARQUIVO_INSTALACAO));
        dm.Conexao.definirEsperaPorBloqueio(lerEsperaPorBloqueio(instalacao) * 1000);
        dm.Conexao.definirTempoDeComando(lerTempoDeComando(instalacao) * 1000);
    } catch (const std::exception& e) {
        ui::mostrar({mensagemDe(e), QStringLiteral("Atenção"), ui::Icone::Aviso, ui::Botoes::Ok, ui::Resposta::Ok},
                    pai);
        return false;
    }

    try {
        dm.Conexao.fechar();
        dm.Conexao.definirPastaBase(pastaInstalacao());
        if (!stringConexao) throw Excecao(QStringLiteral("Conexão ilegível no ConfSQL.ini."));
        dm.Conexao.definirStringConexao(*stringConexao);
        dm.Conexao.abrir();
    } catch (...) {
        // The reason in our words (server, port, cause; never the connection
        // string or the password) on screen and in the program's log.
        const QString causa = causaDaFalha();
        qWarning().noquote() << QStringLiteral("Falha ao conectar com o banco de dados: ") + causa;
        ui::mostrar({QStringLiteral("Não foi possível conectar com o banco de dados.\rEntre em contato com o suporte do "
                                    "sistema\rMotivo: ") +
                         causa,
                     QStringLiteral("Atenção"), ui::Icone::Aviso, ui::Botoes::Ok, ui::Resposta::Ok},
                    pai);
        return false;
    }

    // A database a newer program already changed (another till was updated
    // first): this one would write its tables the old way. Refused before
    // anything is written; a failure to read the version is left to the
    // steps that follow, which say it.
    QString maisNovo;
    try {
        maisNovo = db::esquemaMaisNovo(dm.Conexao);
    } catch (...) {
    }
    if (!maisNovo.isEmpty()) {
        qWarning().noquote() << maisNovo;
        // A shop that relies on the self-update: its check runs only after
        // the login, which this till never reaches. One check here installs
        // the newer copy published for this program (nothing is published
        // and no row is written), and the next start runs it.
        if (const auto atualizacao = atualizarNaRecusa(dm.Conexao, pastaInstalacao(), executavelDoPrograma())) {
            if (!atualizacao->instalada.isEmpty())
                maisNovo = QStringLiteral("O banco de dados é de uma versão mais nova do programa (outro caixa já foi "
                                          "atualizado) e a versão %1 publicada no banco de dados foi instalada neste "
                                          "caixa; nada foi gravado. O programa foi atualizado: inicie-o de novo.")
                               .arg(atualizacao->instalada);
            else
                maisNovo += QStringLiteral("\rA atualização automática não instalou uma versão nova: %1.")
                                .arg(atualizacao->motivo);
            qWarning().noquote() << maisNovo;
        }
        ui::mostrar({maisNovo, QStringLiteral("Atenção"), ui::Icone::Aviso, ui::Botoes::Ok, ui::Resposta::Ok}, pai);
        dm.Conexao.fechar();
        return false;
    }

    // A database that cannot take the sales is told before the first one.
    bool somenteLeitura = false;
    try {
        somenteLeitura = db::bancoSomenteLeitura(dm.Conexao);
    } catch (...) {
    }
    if (somenteLeitura) {
        ui::mostrar({QStringLiteral("O banco de dados está somente para leitura."), QStringLiteral("Atenção"),
                     ui::Icone::Aviso, ui::Botoes::Ok, ui::Resposta::Ok},
                    pai);
        dm.Conexao.fechar();
        return false;
    }
    return true;
}
