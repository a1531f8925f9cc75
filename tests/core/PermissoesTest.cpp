#include <gtest/gtest.h>

#include "core/ComparacaoCodigos.h"
#include "core/Configuracoes.h"
#include "core/FrmVerificarPermissao.h"
#include "core/Objetos.h"
#include "core/PerfilInstalacao.h"
#include "core/Permissoes.h"
#include "core/Senha.h"
#include "core/TeclaEnter.h"
#include "platform/ui/Mensagem.h"
#include "tests/core/PermissoesEmBanco.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSet>
#include <QTest>
#include <QTimer>

#include <functional>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_PermissoesTest {

namespace {

TLinhaPermissao linha(const QString& tag, const char* flags) {
    QString f[6];
    for (int i = 0; i < 6; ++i) f[i] = flags[i] == '-' ? QString() : QString(QLatin1Char(flags[i]));
    return {tag, f[0], f[1], f[2], f[3], f[4], f[5]};
}

const QString C = QStringLiteral("C");

// Answers the supervisor dialog once the modal loop runs; whatever happens,
// the dialog is not left open.
void quandoODialogoAbrir(std::function<void(TfrmVerificarPermissao*)> responder) {
    QTimer::singleShot(0, [responder] {
        TfrmVerificarPermissao* d = frmVerificarPermissao;
        if (!d) {
            ADD_FAILURE() << "supervisor dialog not open";
            return;
        }
        responder(d);
        if (frmVerificarPermissao == d && d->isVisible()) d->reject();
    });
}

void digitarSenha(TfrmVerificarPermissao* d, const QString& senha) {
    QTest::keyClicks(d->EdtSenha, senha);
    QTest::keyClick(d->EdtSenha, Qt::Key_Return);
}

} // namespace

// --- the permission table --------------------------------------------------------

class TabelaPermissoes : public ::testing::Test {
protected:
    void SetUp() override {
        tabela.carregar({linha(QStringLiteral("612"), "--X---"), linha(QStringLiteral("22"), "---X--"),
                         linha(QStringLiteral("11"), "XA-X--"), linha(QStringLiteral("26 "), "-----X"),
                         linha(QStringLiteral("60"), "---x--")});
        TLinhaPermissao comBranco = linha(QStringLiteral("70"), "------");
        comBranco.dsVisualizar = QStringLiteral("X ");
        tabela.adicionar(comBranco);
    }
    TTabelaPermissoes tabela;
};

TEST_F(TabelaPermissoes, CodigoENivel) {
    struct Caso {
        const char* codigo;
        const char* nivel;
        bool concedida;
    } casos[] = {
        {"612", "E", true},   // only dsExcluir holds "X"
        {"612", "V", false},
        {"612", "0", true},   // the code alone
        {"612", "X", false},  // unknown level
        {"612", "", false},
        {"22", "V", true},
        {"22", "N", false},
        {"22", "v", true},    // levels and codes ignore case and trailing blanks
        {"22 ", "V ", true},
        {"11", "N", true},
        {"11", "A", false},   // "A" is not "X"
        {"11", "E", false},
        {"26", "B", true},    // a code stored with a trailing blank
        {"26", "I", false},
        {"60", "V", true},    // a lower-case flag
        {"70", "V", true},    // a flag with a blank after it
        {"99", "0", false},
        {"", "0", false},     // empty rows never answer
        {"61", "0", false},   // no prefix match
    };
    for (const auto& c : casos)
        EXPECT_EQ(possuiPermissao(tabela, QString::fromUtf8(c.codigo), QString::fromUtf8(c.nivel)), c.concedida)
            << c.codigo << "/" << c.nivel;
}

TEST_F(TabelaPermissoes, TodasAsLinhasSaoVistas) {
    // the first row of the code denies, a later one grants
    tabela.adicionar(linha(QStringLiteral("612"), "---X--"));
    EXPECT_TRUE(possuiPermissao(tabela, QStringLiteral("612"), QStringLiteral("V")));
}

TEST_F(TabelaPermissoes, VerificarAcessoRespondeSOuNEAvisa) {
    ui::RoteiroAtivo roteiro;
    EXPECT_EQ(verificarAcesso(tabela, QStringLiteral("22"), QStringLiteral("V")), QStringLiteral("S"));
    EXPECT_TRUE(roteiro.mostradas().empty());
    EXPECT_EQ(verificarAcesso(tabela, QStringLiteral("612"), QStringLiteral("V")), QStringLiteral("N"));
    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    EXPECT_EQ(roteiro.mostradas()[0].texto, QStringLiteral("Acesso Negado!"));
    EXPECT_EQ(roteiro.mostradas()[0].icone, ui::Icone::Informacao);
    EXPECT_EQ(roteiro.mostradas()[0].botoes, ui::Botoes::Ok);
    // the silent look-up shows nothing
    EXPECT_FALSE(possuiPermissao(tabela, QStringLiteral("612"), QStringLiteral("V")));
    EXPECT_EQ(roteiro.mostradas().size(), 1u);
}

TEST(TabelaPermissoesLimite, NoMaximo800Linhas) {
    std::vector<TLinhaPermissao> linhas;
    for (int i = 1; i <= 801; ++i) linhas.push_back(linha(QString::number(i), "---X--"));
    TTabelaPermissoes tabela;
    tabela.adicionar(linha(QStringLiteral("9999"), "---X--"));
    EXPECT_EQ(tabela.carregar(linhas), 800);  // emptied first
    EXPECT_FALSE(tabela.possuiPermissao(QStringLiteral("9999"), QStringLiteral("0")));
    EXPECT_TRUE(tabela.possuiPermissao(QStringLiteral("800"), QStringLiteral("V")));
    EXPECT_FALSE(tabela.possuiPermissao(QStringLiteral("801"), QStringLiteral("0")));
    EXPECT_FALSE(tabela.adicionar(linha(QStringLiteral("802"), "---X--")));
    EXPECT_EQ(tabela.quantidade(), 800);
    tabela.esvaziar();
    EXPECT_FALSE(tabela.possuiPermissao(QStringLiteral("1"), QStringLiteral("0")));
}

TEST(TabelaPermissoesTurno, FazParteDoTurno) {
    TTurno turno;
    turno.permissoes.adicionar(linha(QStringLiteral("22"), "---X--"));
    EXPECT_TRUE(possuiPermissao(turno.permissoes, QStringLiteral("22"), QStringLiteral("V")));
}

// --- pre-sale payment rule -------------------------------------------------------

TEST(FormaPagamentoPrevenda, TabelaDasFormasPermitidas) {
    const auto permitidas = [](int tipo, bool blimtraves) {
        QSet<int> s;
        for (int forma = 0; forma <= 20; ++forma)
            if (formaPagamentoCabeNaPrevenda(tipo, forma, blimtraves)) s.insert(forma);
        return s;
    };
    EXPECT_EQ(permitidas(pgCartao, false), (QSet<int>{2, 3, 6, 13}));
    EXPECT_EQ(permitidas(pgCartao, true), (QSet<int>{2, 3, 6, 13}));
    EXPECT_EQ(permitidas(pgCrediario, false), (QSet<int>{1, 5, 7, 11, 14}));
    EXPECT_EQ(permitidas(pgCrediario, true), (QSet<int>{1, 5, 9, 10, 11, 14}));
    EXPECT_EQ(permitidas(pgCheque, false), (QSet<int>{4, 12}));
    EXPECT_EQ(permitidas(pgCheque, true), (QSet<int>{4, 7, 12}));
    for (int outro : {int(pgCredito), int(pgTransferencia), 1, 99})
        EXPECT_EQ(permitidas(outro, false).size(), 21) << outro;
}

class PagamentoPrevenda : public ::testing::Test {
protected:
    void SetUp() override {
        prevenda._formaDePagamento = 7;
        contexto.primeiraPrevenda = &prevenda;
        contexto.outrasFormasDaPrevenda =
            calcularPerfilInstalacao(QStringLiteral("BREXU"), QString(), ConfiguracaoPerfil{}).outrasFormasDaPrevenda;
        contexto.permissoes = &tabela;
    }
    TPrevenda prevenda;
    TTabelaPermissoes tabela;
    TContextoPagamentoPrevenda contexto;
    ui::RoteiroAtivo roteiro;
};

TEST_F(PagamentoPrevenda, SemPerguntaQuandoNaoHaPrevendaSimplesOuAFormaCabe) {
    // none of these opens the supervisor dialog (it would need the database)
    EXPECT_TRUE(permitirFormaPagamentoPrevenda(pgCrediario, contexto));  // 7 fits store credit outside BLIMTRAVES
    contexto.outrasFormasDaPrevenda =
        calcularPerfilInstalacao(QStringLiteral("blimtraves "), QString(), ConfiguracaoPerfil{}).outrasFormasDaPrevenda;
    EXPECT_TRUE(permitirFormaPagamentoPrevenda(pgCheque, contexto));     // and cheque under it
    EXPECT_TRUE(permitirFormaPagamentoPrevenda(pgTransferencia, contexto));

    contexto.primeiraPrevenda = nullptr;
    EXPECT_TRUE(permitirFormaPagamentoPrevenda(pgCartao, contexto));
    contexto.primeiraPrevenda = &prevenda;
    prevenda._isComanda = true;
    EXPECT_TRUE(permitirFormaPagamentoPrevenda(pgCartao, contexto));
    prevenda._isComanda = false;
    prevenda._isOrcamento = true;
    EXPECT_TRUE(permitirFormaPagamentoPrevenda(pgCartao, contexto));
    prevenda._isOrcamento = false;
    contexto.selecaoComandaExiste = true;
    EXPECT_TRUE(permitirFormaPagamentoPrevenda(pgCartao, contexto));
    contexto.selecaoComandaExiste = false;

    // the operator holds 629
    tabela.adicionar(linha(QStringLiteral("629"), "---X--"));
    EXPECT_TRUE(permitirFormaPagamentoPrevenda(pgCartao, contexto));
    EXPECT_EQ(frmVerificarPermissao, nullptr);
    EXPECT_TRUE(roteiro.mostradas().empty());
}

// --- database ----------------------------------------------------------------------

class PermissoesEmBanco : public TesteComUsuarios {
protected:
    void SetUp() override {
        TesteComUsuarios::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        usuario(QStringLiteral("CAIXA"), QStringLiteral("123"), 5);
        permissao(QStringLiteral("CAIXA"), QStringLiteral("22"));
        permissao(QStringLiteral("CAIXA"), QStringLiteral("613"));
        permissao(QStringLiteral("CAIXA"), QStringLiteral("11"), "XX-X--");
        usuario(QStringLiteral("GERENTE"), QStringLiteral("456"), 6);
        permissao(QStringLiteral("GERENTE"), QStringLiteral("612"));
        permissao(QStringLiteral("GERENTE"), QStringLiteral("615"), "XXX-XX");  // everything but dsVisualizar
        permissao(QStringLiteral("GERENTE"), QStringLiteral("617 "), "---x--");
        permissao(QStringLiteral("GERENTE"), QStringLiteral("629"));
    }
    TLiberacaoSupervisor liberacao(const char* usuario, const char* senha, const char* codigo) {
        return verificarLiberacaoSupervisor(conexao(), QString::fromUtf8(usuario),
                                            codificarSenha(QString::fromUtf8(senha), C), QString::fromUtf8(codigo));
    }
    db::Conexao& conexao() { return modulo().conexao(); }
};

TEST_P(PermissoesEmBanco, LerPermissoesDoUsuario) {
    const TPermissoesDoUsuario p =
        lerPermissoesDoUsuario(conexao(), QStringLiteral("caixa  "), codificarSenha(QStringLiteral("123"), C));
    ASSERT_TRUE(p.encontrado);
    EXPECT_EQ(p.cdPessoa, QStringLiteral("5"));
    QSet<QString> tags;
    for (const auto& l : p.linhas) tags.insert(l.nrTag);
    EXPECT_EQ(tags, (QSet<QString>{QStringLiteral("22"), QStringLiteral("613"), QStringLiteral("11")}));

    TTabelaPermissoes tabela;
    EXPECT_EQ(tabela.carregar(p.linhas), 3);
    EXPECT_TRUE(tabela.possuiPermissao(QStringLiteral("11"), QStringLiteral("A")));
    EXPECT_FALSE(tabela.possuiPermissao(QStringLiteral("11"), QStringLiteral("E")));

    // wrong password; the password's case counts
    EXPECT_FALSE(lerPermissoesDoUsuario(conexao(), QStringLiteral("CAIXA"), codificarSenha(QStringLiteral("124"), C))
                     .encontrado);
    usuario(QStringLiteral("LETRAS"), QStringLiteral("abc"), 7);
    permissao(QStringLiteral("LETRAS"), QStringLiteral("22"));
    EXPECT_FALSE(lerPermissoesDoUsuario(conexao(), QStringLiteral("LETRAS"), codificarSenha(QStringLiteral("ABC"), C))
                     .encontrado);
    EXPECT_TRUE(lerPermissoesDoUsuario(conexao(), QStringLiteral("letras"), codificarSenha(QStringLiteral("abc"), C))
                    .encontrado);
    // a user without any permission row is not found either
    usuario(QStringLiteral("SEMNADA"), QStringLiteral("1"), 8);
    EXPECT_FALSE(
        lerPermissoesDoUsuario(conexao(), QStringLiteral("SEMNADA"), codificarSenha(QStringLiteral("1"), C)).encontrado);
}

TEST_P(PermissoesEmBanco, SenhaGravadaComBrancosOuNula) {
    usuarioComSenhaGravada(QStringLiteral("BETO"), QString(codificarSenha(QStringLiteral("123"), C) + QStringLiteral("   ")), 9);
    permissao(QStringLiteral("BETO"), QStringLiteral("612"));
    usuarioComSenhaGravada(QStringLiteral("NULO"), QVariant(), 10);
    permissao(QStringLiteral("NULO"), QStringLiteral("612"));
    EXPECT_TRUE(liberacao("BETO", "123", "612").concedida);
    EXPECT_FALSE(liberacao("NULO", "", "612").concedida);
    EXPECT_FALSE(lerPermissoesDoUsuario(conexao(), QStringLiteral("NULO"), QString()).encontrado);
}

// A user whose password the back-office program left blank (empty, or only
// blanks) cannot log in: the login refuses an empty password before it looks.
// The release screens take whatever is typed, and an empty password (Enter
// alone, with that user picked in the combo) must not release his codes.
TEST_P(PermissoesEmBanco, SenhaEmBrancoNaoLiberaComASenhaVazia) {
    const struct {
        const char* nome;
        const char* gravada;
    } casos[] = {{"VAZIA", ""}, {"BRANCOS", "   "}};
    int cdPessoa = 40;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        usuarioComSenhaGravada(QString::fromUtf8(c.nome), QString::fromUtf8(c.gravada), ++cdPessoa);
        permissao(QString::fromUtf8(c.nome), QStringLiteral("612"));
        permissao(QString::fromUtf8(c.nome), QStringLiteral("22"));
        const TLiberacaoSupervisor r = liberacao(c.nome, "", "612");
        EXPECT_FALSE(r.concedida);
        EXPECT_EQ(r.cdPessoa, 0);
        EXPECT_FALSE(lerPermissoesDoUsuario(conexao(), QString::fromUtf8(c.nome), QString()).encontrado);
        EXPECT_FALSE(liberacao(c.nome, "1", "612").concedida);
    }
}

TEST_P(PermissoesEmBanco, LiberacaoDoSupervisor) {
    struct Caso {
        const char *usuario, *senha, *codigo;
        bool concedida;
    } casos[] = {
        {"GERENTE", "456", "612", true},
        {"gerente ", "456", "612", true},   // the name ignores case and trailing blanks
        {"GERENTE", "457", "612", false},   // wrong password
        {"GERENTE", "456", "615", false},   // every flag but dsVisualizar
        {"GERENTE", "456", "613", false},   // no row for the code
        {"GERENTE", "456", "617", true},    // code stored with a blank, lower-case flag
        {"CAIXA", "123", "612", false},     // the operator does not hold it
        {"NINGUEM", "456", "612", false},
    };
    for (const auto& c : casos) {
        const TLiberacaoSupervisor r = liberacao(c.usuario, c.senha, c.codigo);
        EXPECT_EQ(r.concedida, c.concedida) << c.usuario << "/" << c.codigo;
        EXPECT_EQ(r.cdPessoa, c.concedida ? 6 : 0) << c.usuario << "/" << c.codigo;
    }
}

TEST_P(PermissoesEmBanco, PermissaoComONomeEscritoDeOutroJeito) {
    // the user's rows of Permissao join by name ignoring case and trailing blanks
    usuario(QStringLiteral("Diego"), QStringLiteral("321"), 23);
    permissao(QStringLiteral("DIEGO  "), QStringLiteral("612"));
    permissao(QStringLiteral("diego"), QStringLiteral("22"));
    const TLiberacaoSupervisor r = liberacao("DIEGO", "321", "612");
    EXPECT_TRUE(r.concedida);
    EXPECT_EQ(r.cdPessoa, 23);
    const TPermissoesDoUsuario p =
        lerPermissoesDoUsuario(conexao(), QStringLiteral("diego"), codificarSenha(QStringLiteral("321"), C));
    EXPECT_EQ(p.linhas.size(), 2u);
}

// A user's code stored twice, by two rows that name it alike (the code with a
// trailing blank, the user's name written another way), one granting and one
// not: the release answers as the login's table of the same rows
// (possuiPermissao: a row that grants is enough), whatever the order the
// rows were written in and the engine returns them in.
TEST_P(PermissoesEmBanco, CodigoEmDuasLinhasDecideComoATabelaDoLogin) {
    struct Caso {
        const char* nome;
        const char* primeiraNome;
        const char* primeiraCodigo;
        const char* primeiraFlags;
        const char* segundaNome;
        const char* segundaCodigo;
        const char* segundaFlags;
    } casos[] = {
        {"código com branco, a que nega primeiro", "CHEFE", "618 ", "------", "CHEFE", "618", "---X--"},
        {"código com branco, a que dá primeiro", "CHEFE", "618", "---X--", "CHEFE", "618 ", "------"},
        {"nome de outro jeito, a que nega primeiro", "CHEFE", "618", "------", "chefe", "618", "---X--"},
        {"nome de outro jeito, a que dá primeiro", "chefe", "618", "---X--", "CHEFE", "618", "------"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        executar(QStringLiteral("DELETE FROM Permissao WHERE UPPER(dsNome) = 'CHEFE'"));
        executar(QStringLiteral("DELETE FROM Senha WHERE UPPER(dsNome) = 'CHEFE'"));
        usuario(QStringLiteral("CHEFE"), QStringLiteral("777"), 31);
        permissao(QString::fromUtf8(c.primeiraNome), QString::fromUtf8(c.primeiraCodigo), c.primeiraFlags);
        permissao(QString::fromUtf8(c.segundaNome), QString::fromUtf8(c.segundaCodigo), c.segundaFlags);

        TTabelaPermissoes tabela;
        tabela.carregar(
            lerPermissoesDoUsuario(conexao(), QStringLiteral("CHEFE"), codificarSenha(QStringLiteral("777"), C)).linhas);
        const bool naTabela = tabela.possuiPermissao(QStringLiteral("618"), QStringLiteral("V"));
        EXPECT_TRUE(naTabela);
        const TLiberacaoSupervisor r = liberacao("CHEFE", "777", "618");
        EXPECT_EQ(r.concedida, naTabela);
        EXPECT_EQ(r.cdPessoa, naTabela ? 31 : 0);
    }
}

// A name with letters beyond ASCII ignores case on every engine, as the
// typed name is compared (codigoParaComparar): the user stored as "João",
// his rights as "JOÃO" and "joão ", typed or picked from the list in any
// case (also as the release screens' list shows him), is found with both
// rows.
TEST_P(PermissoesEmBanco, NomeComAcentoIgnoraMaiusculasEmCadaBanco) {
    usuario(QStringLiteral("João"), QStringLiteral("321"), 24);
    permissao(QStringLiteral("JOÃO"), QStringLiteral("612"));
    permissao(QStringLiteral("joão "), QStringLiteral("22"));
    db::Query q(conexao());
    q.setSQL(sqlUsuariosEmMaiusculas());
    q.open();
    QStringList digitados{QStringLiteral("JOÃO"), QStringLiteral("joão"), QStringLiteral("João  ")};
    for (; !q.eof(); q.next())
        if (mesmoCodigo(q.campo(QStringLiteral("dsNome")).asString(), QStringLiteral("JOÃO")))
            digitados << q.campo(QStringLiteral("dsNome")).asString();
    q.close();
    ASSERT_EQ(digitados.size(), 4) << "o usuário não está na lista";
    for (const QString& digitado : digitados) {
        SCOPED_TRACE(digitado.toStdString());
        const TPermissoesDoUsuario p = lerPermissoesDoUsuario(conexao(), digitado, codificarSenha(QStringLiteral("321"), C));
        EXPECT_TRUE(p.encontrado);
        EXPECT_EQ(p.linhas.size(), 2u);
        EXPECT_EQ(p.cdPessoa, QStringLiteral("24"));
        EXPECT_TRUE(liberacao(digitado.toUtf8().constData(), "321", "612").concedida);
    }
}

TEST_P(PermissoesEmBanco, PrevendaPedeOSupervisor) {
    ui::RoteiroAtivo roteiro;
    TPrevenda prevenda;
    prevenda._formaDePagamento = 7;
    TTabelaPermissoes tabela;
    TContextoPagamentoPrevenda contexto;
    contexto.primeiraPrevenda = &prevenda;
    contexto.outrasFormasDaPrevenda =
        calcularPerfilInstalacao(QStringLiteral("BREXU"), QString(), ConfiguracaoPerfil{}).outrasFormasDaPrevenda;
    contexto.permissoes = &tabela;
    contexto.nomeUsuarioLogado = QStringLiteral("caixa");

    QString titulo, usuarioProposto, codigo;
    quandoODialogoAbrir([&](TfrmVerificarPermissao* d) {
        titulo = d->windowTitle();
        usuarioProposto = d->cbbUsuario->currentText();
        codigo = d->vTag;
        d->cbbUsuario->setCurrentText(QStringLiteral("GERENTE"));
        digitarSenha(d, QStringLiteral("456"));
    });
    EXPECT_TRUE(permitirFormaPagamentoPrevenda(pgCheque, contexto));
    EXPECT_EQ(titulo, QStringLiteral("Alterar forma pagamento pré-venda"));
    EXPECT_EQ(usuarioProposto, QStringLiteral("CAIXA"));
    EXPECT_EQ(codigo, QStringLiteral("629"));
    EXPECT_EQ(frmVerificarPermissao, nullptr);

    // the supervisor gives up
    quandoODialogoAbrir([](TfrmVerificarPermissao* d) {
        QTest::keyClick(d->EdtSenha, Qt::Key_Escape);
    });
    EXPECT_FALSE(permitirFormaPagamentoPrevenda(pgCheque, contexto));

    // the dialog cannot be built: no, and nothing is left behind
    ddl(QStringLiteral("DROP TABLE Senha"));
    EXPECT_FALSE(permitirFormaPagamentoPrevenda(pgCheque, contexto));
    EXPECT_EQ(frmVerificarPermissao, nullptr);
}

INSTANCIAR_EM_CADA_BANCO(PermissoesEmBanco);

// The demonstration users log in with the passwords the README gives.
class PermissoesDaDemonstracao : public TesteComUsuarios {
protected:
    BancoDeTeste::Opcoes opcoesDoBanco() const override { return {true, true}; }
};

TEST_P(PermissoesDaDemonstracao, SenhasDaDemonstracao) {
    db::Conexao& c = modulo().conexao();
    const TPermissoesDoUsuario caixa =
        lerPermissoesDoUsuario(c, QStringLiteral("CAIXA"), codificarSenha(QStringLiteral("123"), C));
    ASSERT_TRUE(caixa.encontrado);
    TTabelaPermissoes tabela;
    tabela.carregar(caixa.linhas);
    EXPECT_TRUE(tabela.possuiPermissao(permissao::USAR_PROGRAMA, QStringLiteral("V")));
    EXPECT_TRUE(tabela.possuiPermissao(permissao::DESCONTO_DENTRO_DO_LIMITE, QStringLiteral("V")));
    EXPECT_FALSE(tabela.possuiPermissao(permissao::CANCELAR_VENDA_OU_ITEM, QStringLiteral("V")));

    const TLiberacaoSupervisor gerente = verificarLiberacaoSupervisor(
        c, QStringLiteral("GERENTE"), codificarSenha(QStringLiteral("456"), C), permissao::CANCELAR_VENDA_OU_ITEM);
    EXPECT_TRUE(gerente.concedida);
    EXPECT_EQ(gerente.cdPessoa, 6);
    EXPECT_FALSE(lerPermissoesDoUsuario(c, QStringLiteral("CAIXA"), QString()).encontrado);
}

INSTANCIAR_EM_CADA_BANCO(PermissoesDaDemonstracao);

} // namespace arquivo_PermissoesTest
