// The dense kernels of the supernodal factorization (the BLAS and LAPACK
// routines CHOLMOD calls: dgemm, dsyrk, dtrsm, dpotrf), computed with Eigen's
// blocked products on one thread. The program defines them itself, so they
// take the place of the system's reference BLAS in this process, which runs
// them several times slower, and give the same numbers on every machine the
// same build runs on. Each routine takes every option the BLAS reference
// defines, column-major, 32-bit indexes, as Fortran passes them.
#include <Eigen/Cholesky>
#include <Eigen/Core>

#include <cctype>

namespace plane_engine::detail {

// Called by the factor, so that this object is linked wherever it is used.
void denseKernelsLinked() {}

} // namespace plane_engine::detail

namespace {

using Mat = Eigen::Map<Eigen::MatrixXd, 0, Eigen::OuterStride<>>;
using ConstMat = Eigen::Map<const Eigen::MatrixXd, 0, Eigen::OuterStride<>>;

bool is(const char* option, char c) { return std::toupper(static_cast<unsigned char>(*option)) == c; }

// C := beta C on the whole matrix or on one triangle (uplo 'L' or 'U'); with
// beta 0, C is set without being read.
void scale(Mat& C, double beta, char uplo)
{
    if (beta == 1.0)
        return;
    for (Eigen::Index j = 0; j < C.cols(); ++j) {
        const Eigen::Index first = uplo == 'L' ? j : 0;
        const Eigen::Index last = uplo == 'U' ? std::min(j + 1, C.rows()) : C.rows();
        for (Eigen::Index i = first; i < last; ++i)
            C(i, j) = beta == 0.0 ? 0.0 : beta * C(i, j);
    }
}

template <int Mode, int Side, typename A>
void solveTriangular(const A& a, Mat& B)
{
    a.template triangularView<Mode>().template solveInPlace<Side>(B);
}

template <int Side>
void solveWithMode(const ConstMat& a, bool transposed, bool lower, bool unit, Mat& B)
{
    if (!transposed) {
        if (lower)
            unit ? solveTriangular<Eigen::UnitLower, Side>(a, B) : solveTriangular<Eigen::Lower, Side>(a, B);
        else
            unit ? solveTriangular<Eigen::UnitUpper, Side>(a, B) : solveTriangular<Eigen::Upper, Side>(a, B);
        return;
    }
    // The transpose of a lower triangle is an upper one.
    const auto t = a.transpose();
    if (lower)
        unit ? solveTriangular<Eigen::UnitUpper, Side>(t, B) : solveTriangular<Eigen::Upper, Side>(t, B);
    else
        unit ? solveTriangular<Eigen::UnitLower, Side>(t, B) : solveTriangular<Eigen::Lower, Side>(t, B);
}

} // namespace

extern "C" {

// C := alpha op(A) op(B) + beta C, C m x n.
void dgemm_(const char* transa, const char* transb, const int* m, const int* n, const int* k, const double* alpha,
            const double* a, const int* lda, const double* b, const int* ldb, const double* beta, double* c,
            const int* ldc)
{
    if (*m <= 0 || *n <= 0)
        return;
    Mat C(c, *m, *n, Eigen::OuterStride<>(*ldc));
    scale(C, *beta, 'A');
    if (*alpha == 0.0 || *k <= 0)
        return;
    const bool ta = !is(transa, 'N'), tb = !is(transb, 'N');
    const ConstMat A(a, ta ? *k : *m, ta ? *m : *k, Eigen::OuterStride<>(*lda));
    const ConstMat B(b, tb ? *n : *k, tb ? *k : *n, Eigen::OuterStride<>(*ldb));
    if (!ta && !tb)
        C.noalias() += *alpha * A * B;
    else if (!ta)
        C.noalias() += *alpha * A * B.transpose();
    else if (!tb)
        C.noalias() += *alpha * A.transpose() * B;
    else
        C.noalias() += *alpha * A.transpose() * B.transpose();
}

// C := alpha op(A) op(A)^T + beta C on C's triangle `uplo`, C n x n.
void dsyrk_(const char* uplo, const char* trans, const int* n, const int* k, const double* alpha, const double* a,
            const int* lda, const double* beta, double* c, const int* ldc)
{
    if (*n <= 0)
        return;
    Mat C(c, *n, *n, Eigen::OuterStride<>(*ldc));
    const bool lower = is(uplo, 'L');
    scale(C, *beta, lower ? 'L' : 'U');
    if (*alpha == 0.0 || *k <= 0)
        return;
    const bool t = !is(trans, 'N');
    const ConstMat A(a, t ? *k : *n, t ? *n : *k, Eigen::OuterStride<>(*lda));
    if (lower) {
        if (t)
            C.selfadjointView<Eigen::Lower>().rankUpdate(A.transpose(), *alpha);
        else
            C.selfadjointView<Eigen::Lower>().rankUpdate(A, *alpha);
    } else {
        if (t)
            C.selfadjointView<Eigen::Upper>().rankUpdate(A.transpose(), *alpha);
        else
            C.selfadjointView<Eigen::Upper>().rankUpdate(A, *alpha);
    }
}

// B := alpha op(A)^-1 B (side 'L') or alpha B op(A)^-1 (side 'R'), A
// triangular, B m x n.
void dtrsm_(const char* side, const char* uplo, const char* transa, const char* diag, const int* m, const int* n,
            const double* alpha, const double* a, const int* lda, double* b, const int* ldb)
{
    if (*m <= 0 || *n <= 0)
        return;
    Mat B(b, *m, *n, Eigen::OuterStride<>(*ldb));
    if (*alpha == 0.0) {
        B.setZero();
        return;
    }
    if (*alpha != 1.0)
        B *= *alpha;
    const bool left = is(side, 'L');
    const int order = left ? *m : *n;
    const ConstMat A(a, order, order, Eigen::OuterStride<>(*lda));
    const bool transposed = !is(transa, 'N'), lower = is(uplo, 'L'), unit = is(diag, 'U');
    if (left)
        solveWithMode<Eigen::OnTheLeft>(A, transposed, lower, unit, B);
    else
        solveWithMode<Eigen::OnTheRight>(A, transposed, lower, unit, B);
}

// The Cholesky factor of A in its triangle `uplo`; info: 0, or the 1-based
// column whose pivot is not positive.
void dpotrf_(const char* uplo, const int* n, double* a, const int* lda, int* info)
{
    *info = 0;
    if (*n <= 0)
        return;
    Mat A(a, *n, *n, Eigen::OuterStride<>(*lda));
    const Eigen::Index failed = is(uplo, 'L') ? Eigen::internal::llt_inplace<double, Eigen::Lower>::blocked(A)
                                              : Eigen::internal::llt_inplace<double, Eigen::Upper>::blocked(A);
    if (failed >= 0)
        *info = int(failed) + 1;
}

} // extern "C"
