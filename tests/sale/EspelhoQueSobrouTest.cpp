// A mirror file the removal after the COMMIT could not delete. The sale's
// mark stays while either file does; the next login finds the sale stored
// through it and settles the mark by the road for a launch without its two
// files. What that login leaves must not be the start of the next sale's
// mirror: the next sale's lines would follow the stored sale's, and a stop
// would bring both back as one sale.
//
// The folder is laid as that removal leaves it (the mark of the stored sale
// and one of its two files, written back as they were) and the program opened
// again on it: the file that could not be deleted is deleted at the login,
// whatever deletion failed before.

#include <gtest/gtest.h>

#include "payment/FrmPagamento.h"
#include "sale/screen/PosGravacaoVenda.h"
#include "sale/store/EspelhoVenda.h"
#include "tests/fixtures/ModuloDeTeste.h"
#include "tests/sale/CenarioTela.h"

#include <QFile>
#include <QTemporaryDir>

#include <map>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_EspelhoQueSobrouTest {

namespace {

const QString CPF_MARIA = QStringLiteral("52998224725");

// The order's printing, in its place: the mark on disk while it prints.
class MarcaNaImpressao : public IImpressaoPedidoVenda {
public:
    explicit MarcaNaImpressao(QString caminho) : caminho_(std::move(caminho)) {}
    void imprimirPedido(TPrincipal&) override {
        QFile f(caminho_);
        if (f.open(QIODevice::ReadOnly)) marca = f.readAll();
    }
    QByteArray marca;

private:
    QString caminho_;
};

class EspelhoQueSobrou : public TesteEmModulo, protected CenarioTela {
protected:
    BancoDeTeste::Opcoes opcoesDoBanco() const override { return {true, true}; }

    void TearDown() override {
        definirImpressaoPedidoVenda(nullptr);
        fechar();
        TesteEmModulo::TearDown();
    }

    static void ajuste(TPrincipal& t) {
        t.vTurno = QStringLiteral("1");
        t.numeroDoCaixaECF = QStringLiteral("01");
        t.isNFC = true;
    }

    QByteArray conteudo(const QString& nome) const {
        QFile f(pasta.filePath(nome));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void gravar(const QString& nome, const QByteArray& bytes) const {
        QFile f(pasta.filePath(nome));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    // The first item for Maria (her identification opens with it).
    void primeiroItem(const QString& codigo) {
        Vigia v = identificarPorCpf(CPF_MARIA);
        ler(codigo);
        ASSERT_TRUE(v.rodou());
    }

    QTemporaryDir pasta;
};

} // namespace

// The stored sale's mark and one of its files, as a removal that failed on
// that file leaves them: the login settles the sale (told stored) and deletes
// the file; the next sale's mirror holds only its own line. (Before, the file
// stayed: the next sale's first line went after the stored sale's three in
// the items file, or the stored sale's customer stayed as the recipient file
// of a sale that had none yet.)
TEST_P(EspelhoQueSobrou, ArquivoQueFicouSaiNoLoginQueAssentaAMarca) {
    const QString itens = nomeEspelhoItens();
    const QString destinatario = nomeEspelhoDestinatario();
    const QString marca = nomeEspelhoGravado();
    for (const QString& sobra : {itens, destinatario}) {
        SCOPED_TRACE(sobra.toStdString());
        abrir(pasta.path(), ajuste);
        ASSERT_NO_FATAL_FAILURE(primeiroItem(QStringLiteral("2")));
        ler(QStringLiteral("3"));
        ler(QStringLiteral("5"));
        ASSERT_EQ(tela->listaDeItensNF->Count(), 3);
        const QByteArray arquivoQueSobra = conteudo(sobra);
        ASSERT_FALSE(arquivoQueSobra.isEmpty());
        MarcaNaImpressao impressao(pasta.filePath(marca));
        definirImpressaoPedidoVenda(&impressao);
        ASSERT_TRUE(f2([](TfrmPagamento& p) {
            CenarioTela::pagarEmDinheiro(p, QStringLiteral("500"));
            CenarioTela::confirmarPagamento(p);
        }));
        definirImpressaoPedidoVenda(nullptr);
        ASSERT_TRUE(tela->listaDeItensEstaVazia()) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
        ASSERT_FALSE(impressao.marca.isEmpty());
        const QString numero = lerMarcaVendaGravada(QString::fromLatin1(impressao.marca).trimmed()).numero;
        fechar();

        // The removal left the file and the mark; the program stops.
        ASSERT_NO_FATAL_FAILURE(gravar(sobra, arquivoQueSobra));
        ASSERT_NO_FATAL_FAILURE(gravar(marca, impressao.marca));

        abrir(pasta.path(), ajuste);
        roteiro.roteiro().mostradas.clear();
        tela->restaurarVendaPendente();
        const QStringList textos = textosMostrados();
        ASSERT_EQ(textos.size(), 1) << textos.join(QStringLiteral(" / ")).toStdString();
        EXPECT_TRUE(textos[0].startsWith(QStringLiteral("O lançamento %1 foi gravado.").arg(numero)))
            << textos[0].toStdString();
        EXPECT_FALSE(tela->existeVendaPendente);
        for (const QString& nome : {itens, destinatario, marca})
            EXPECT_FALSE(QFile::exists(pasta.filePath(nome))) << nome.toStdString();

        // The next sale's mirror is its own.
        ASSERT_NO_FATAL_FAILURE(primeiroItem(QStringLiteral("5")));
        const QList<QByteArray> linhas = conteudo(itens).split('\n');
        int cheias = 0;
        for (const QByteArray& l : linhas) cheias += l.trimmed().isEmpty() ? 0 : 1;
        EXPECT_EQ(cheias, 1) << conteudo(itens).toStdString();
        fechar();
        for (const QString& nome : {itens, destinatario, marca}) QFile::remove(pasta.filePath(nome));
    }
}

INSTANCIAR_EM_CADA_BANCO(EspelhoQueSobrou);

} // namespace arquivo_EspelhoQueSobrouTest
