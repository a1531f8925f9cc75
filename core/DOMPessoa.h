/*
 * Holds the data shared by the kinds of person and owns the records attached to them. Values are
 * set one by one, except that telephones not set by then are fetched by codigo at the first
 * telefones() call, so codigo must be in place before it. The accessors are not virtual: where a
 * derived class declares the same name, as TCliente does with apelido, dsMotivo and regiao, a
 * TPessoa pointer or reference still reads the value stored here.
 */
#pragma once
#include "core/DOMEndereco.h"
#include "core/PessoaFisicaJuridica.h"
#include "core/Regiao.h"
#include "core/Telefone.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <set>

// Values follow position, from tpCliente 0 to tpCredor 7, so an entry inserted in the middle
// renumbers those after it.
enum TTipoPessoa {
    tpCliente,
    tpFuncionario,
    tpFornecedor,
    tpFabricante,
    tpCartao,
    tpFilial,
    tpTransportador,
    tpCredor
};
using TTiposPessoas = std::set<TTipoPessoa>;

// A person: base of customers, employees, suppliers, makers and carriers.
// Dates are invalid when there is none. The records a person refers to
// (address, individual or company details, region) belong to it and go
// with it.
class TPessoa {
public:
    // Starts with empty individual or company details.
    TPessoa();
    // Virtual, so that deleting a TCliente through a TPessoa pointer also frees the records the
    // customer owns.
    virtual ~TPessoa();
    // The owned records have a single owner, so a person cannot be copied; with these declarations
    // there is no implicit move either, and people are passed by pointer or reference.
    TPessoa(const TPessoa&) = delete;
    TPessoa& operator=(const TPessoa&) = delete;

    int codigo() const { return Fcodigo; }
    // Does not drop telephones already loaded: after a read with code 5, setCodigo(7) leaves
    // telefones() returning the list of 5.
    void setCodigo(int v) { Fcodigo = v; }
    const QString& nome() const { return Fnome; }
    void setNome(const QString& v) { Fnome = v; }
    const QString& apelido() const { return Fapelido; }
    void setApelido(const QString& v) { Fapelido = v; }
    bool ativo() const { return Fativo; }
    void setAtivo(bool v) { Fativo = v; }
    const QDateTime& dtCadastro() const { return FdtCadastro; }
    void setDtCadastro(const QDateTime& v) { FdtCadastro = v; }
    const QDateTime& dtAlteracao() const { return FdtAlteracao; }
    void setDtAlteracao(const QDateTime& v) { FdtAlteracao = v; }
    const QString& dsObservacao() const { return FdsObservacao; }
    void setDsObservacao(const QString& v) { FdsObservacao = v; }
    const QString& dsInscricaoEstadual() const { return FdsInscricaoEstadual; }
    void setDsInscricaoEstadual(const QString& v) { FdsInscricaoEstadual = v; }
    const QString& dsEmailNFE() const { return FdsEmailNFE; }
    void setDsEmailNFE(const QString& v) { FdsEmailNFE = v; }
    // The first read loads the person's telephones (TNegTelefone::GetTelefones
    // of codigo) unless a list was set; later reads return the same list.
    // A failed load throws and leaves the list unloaded.
    QList<TTelefone>& telefones();
    // An empty list also counts as set, so telefones() then returns it without loading.
    void setTelefones(const QList<TTelefone>& v) { Ftelefones = v; }
    const QString& nomeFuncionario() const { return FnomeFuncionario; }
    void setNomeFuncionario(const QString& v) { FnomeFuncionario = v; }
    // Main address; null when none was set.
    TEndereco* endereco() const { return Fendereco.get(); }
    // Takes ownership and destroys the previous address, so a pointer obtained earlier from
    // endereco() must not be used afterwards.
    void setEndereco(std::unique_ptr<TEndereco> v) { Fendereco = std::move(v); }
    bool isPessoaFisica() const { return FisPessoaFisica; }
    // Independent of CPF_CNPJ and of the individual or company details: none of them is derived
    // from another.
    void setIsPessoaFisica(bool v) { FisPessoaFisica = v; }
    const QString& CPF_CNPJ() const { return FCPF_CNPJ; }
    // Stored without leading and trailing blanks.
    void setCPF_CNPJ(const QString& v);
    const QString& razaoSocial() const { return FrazaoSocial; }
    void setRazaoSocial(const QString& v) { FrazaoSocial = v; }
    TTipoPessoa tipoPessoa() const { return FtipoPessoa; }
    void setTipoPessoa(TTipoPessoa v) { FtipoPessoa = v; }
    const QString& telefone() const { return Ftelefone; }
    void setTelefone(const QString& v) { Ftelefone = v; }
    // Not null after construction; it becomes null only if a null pointer is handed to
    // setPessoaFisicaJuridica.
    TPessoaFisicaJuridica* pessoaFisicaJuridica() const { return FpessoaFisicaJuridica.get(); }
    void setPessoaFisicaJuridica(std::unique_ptr<TPessoaFisicaJuridica> v) { FpessoaFisicaJuridica = std::move(v); }
    const QString& flag() const { return Fflag; }
    void setFlag(const QString& v) { Fflag = v; }
    int cdImportacao() const { return FcdImportacao; }
    void setCdImportacao(int v) { FcdImportacao = v; }
    const QString& dsEmail() const { return FdsEmail; }
    void setDsEmail(const QString& v) { FdsEmail = v; }
    const QString& formaRecebimento() const { return FformaRecebimento; }
    void setFormaRecebimento(const QString& v) { FformaRecebimento = v; }
    const QString& dsHomePage() const { return FdsHomePage; }
    void setDsHomePage(const QString& v) { FdsHomePage = v; }
    const QString& dsUsuario() const { return FdsUsuario; }
    void setDsUsuario(const QString& v) { FdsUsuario = v; }
    double vlComissao() const { return FvlComissao; }
    void setVlComissao(double v) { FvlComissao = v; }
    // A flag here, while TCliente keeps a separate text under _dsIndIEDest; setting one does not
    // change the other.
    bool dsIndIEDest() const { return FdsIndIEDest; }
    void setDsIndIEDest(bool v) { FdsIndIEDest = v; }
    const QString& dsRestricao() const { return FdsRestricao; }
    void setDsRestricao(const QString& v) { FdsRestricao = v; }
    const QString& dsMotivo() const { return FdsMotivo; }
    void setDsMotivo(const QString& v) { FdsMotivo = v; }
    const QDateTime& dtNascimento() const { return FdtNascimento; }
    void setDtNascimento(const QDateTime& v) { FdtNascimento = v; }
    TRegiao* regiao() const { return Fregiao.get(); }
    void setRegiao(std::unique_ptr<TRegiao> v) { Fregiao = std::move(v); }

private:
    int Fcodigo = 0;
    QString Fnome;
    QString Fapelido;
    bool Fativo = false;
    QDateTime FdtCadastro;
    QDateTime FdtAlteracao;
    QString FdsObservacao;
    QString FdsInscricaoEstadual;
    QString FdsEmailNFE;
    // Not loaded and loaded with no telephones are different states: with a plain list, a person
    // without telephones would be queried again at each read.
    std::optional<QList<TTelefone>> Ftelefones;  // empty until loaded or set
    QString FnomeFuncionario;
    std::unique_ptr<TEndereco> Fendereco;
    bool FisPessoaFisica = false;
    QString FCPF_CNPJ;
    QString FrazaoSocial;
    // Not derived from the class: a TFornecedor also reads tpCliente until setTipoPessoa is
    // called.
    TTipoPessoa FtipoPessoa = tpCliente;
    QString Ftelefone;
    std::unique_ptr<TPessoaFisicaJuridica> FpessoaFisicaJuridica;
    QString Fflag;
    int FcdImportacao = 0;
    QString FdsEmail;
    QString FformaRecebimento;
    QString FdsHomePage;
    QString FdsUsuario;
    double FvlComissao = 0;
    bool FdsIndIEDest = false;
    QString FdsRestricao;
    QString FdsMotivo;
    QDateTime FdtNascimento;
    std::unique_ptr<TRegiao> Fregiao;
};
