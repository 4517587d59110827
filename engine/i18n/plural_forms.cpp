// Plural-Forms expressions: a recursive-descent parser to a small tree, and its evaluator.
#include "engine/i18n/plural_forms.h"

#include <cctype>
#include <vector>

namespace engine {

// Parses a plural rule into a tree of nodes and evaluates that tree for a count.
// PluralForms::Parse cuts the header into fields with Field, reads the number of forms, and gives
// the expression to Parser. Parser descends from Expression through the Binary levels to Unary and
// Primary, each returning the subtree it read, or null once Fail has recorded the reason. FormFor
// runs the finished tree through Evaluate and limits the result to the number of forms.
struct PluralForms::Node {
  enum class Op : uint8_t {
    Number,
    N,
    Not,
    Mul,
    Div,
    Mod,
    Add,
    Sub,
    Less,
    LessEq,
    Greater,
    GreaterEq,
    Eq,
    NotEq,
    And,
    Or,
    Choose
  };
  Op op = Op::Number;
  uint64_t value = 0;
  std::unique_ptr<Node> a, b, c;

  uint64_t Evaluate(uint64_t n) const {
    switch (op) {
      case Op::Number:
        return value;
      case Op::N:
        return n;
      case Op::Not:
        return a->Evaluate(n) == 0;
      case Op::And:
        // And, Or and Choose are handled before the shared operand step below, so only the
        // operands they need are evaluated; the result is 0 or 1, as in C.
        return a->Evaluate(n) && b->Evaluate(n);
      case Op::Or:
        return a->Evaluate(n) || b->Evaluate(n);
      case Op::Choose:
        return a->Evaluate(n) ? b->Evaluate(n) : c->Evaluate(n);
      default:
        break;
    }
    // Operators that reach this point have both `a` and `b` set; Number, N and Not, which lack
    // one, returned above.
    const uint64_t x = a->Evaluate(n), y = b->Evaluate(n);
    switch (op) {
      case Op::Mul:
        return x * y;
      case Op::Div:
        return y ? x / y : 0;
      case Op::Mod:
        return y ? x % y : 0;
      case Op::Add:
        return x + y;
      case Op::Sub:
        // Unsigned, so 1 - 2 wraps to the largest 64-bit value, and comparisons see that large
        // number.
        return x - y;
      case Op::Less:
        return x < y;
      case Op::LessEq:
        return x <= y;
      case Op::Greater:
        return x > y;
      case Op::GreaterEq:
        return x >= y;
      case Op::Eq:
        return x == y;
      case Op::NotEq:
        return x != y;
      default:
        return 0;
    }
  }
};

namespace {

using Node = PluralForms::Node;
using Op = Node::Op;
using NodePtr = std::unique_ptr<Node>;

NodePtr Make(Op op, NodePtr a = nullptr, NodePtr b = nullptr, NodePtr c = nullptr) {
  auto node = std::make_unique<Node>();
  node->op = op;
  node->a = std::move(a);
  node->b = std::move(b);
  node->c = std::move(c);
  return node;
}

// Each level of the grammar, loosest first; a null result means `error` says why.
class Parser {
 public:
  explicit Parser(std::string_view text) : s_(text) {}

  NodePtr Expression() {
    // Nesting is bounded so a hostile header cannot exhaust the stack.
    if (++depth_ > 64) return Fail("nested too deeply");
    // On failure the depth is not always restored, which does no harm because a null result ends
    // the whole parse.
    NodePtr cond = Binary(0);
    if (cond && Accept("?")) {
      NodePtr yes = Expression();
      if (!yes) return nullptr;
      if (!Accept(":")) return Fail("expected ':'");
      // Recursing for the last branch makes chains group to the right: "a ? 0 : b ? 1 : 2" reads
      // as a ? 0 : (b ? 1 : 2).
      NodePtr no = Expression();
      if (!no) return nullptr;
      cond = Make(Op::Choose, std::move(cond), std::move(yes), std::move(no));
    }
    --depth_;
    return cond;
  }

  bool AtEnd() {
    Skip();
    return pos_ >= s_.size();
  }
  std::string error;
  size_t Position() const { return pos_; }

 private:
  struct Level {
    std::vector<std::pair<const char*, Op>> ops;
  };

  NodePtr Binary(size_t level) {
    // Longer operators first within a level, so "<=" is not read as "<".
    static const std::vector<Level> levels = {
        {{{"||", Op::Or}}},
        {{{"&&", Op::And}}},
        {{{"==", Op::Eq}, {"!=", Op::NotEq}}},
        {{{"<=", Op::LessEq}, {">=", Op::GreaterEq}, {"<", Op::Less}, {">", Op::Greater}}},
        {{{"+", Op::Add}, {"-", Op::Sub}}},
        {{{"*", Op::Mul}, {"/", Op::Div}, {"%", Op::Mod}}},
    };
    if (level == levels.size()) return Unary();
    // Reads the tighter level first, then loops over operators of this one, so equal operators
    // group to the left: 10 - 3 - 2 is (10 - 3) - 2 = 5.
    NodePtr left = Binary(level + 1);
    while (left) {
      const Op* found = nullptr;
      for (const auto& [token, op] : levels[level].ops) {
        if (Accept(token)) {
          found = &op;
          break;
        }
      }
      if (!found) break;
      NodePtr right = Binary(level + 1);
      if (!right) return nullptr;
      left = Make(*found, std::move(left), std::move(right));
    }
    return left;
  }

  NodePtr Unary() {
    Skip();
    // "!" binds tighter than the binary operators, so "!n == 1" means (!n) == 1. A "!=" where an
    // operand should stand is left for Primary to refuse.
    if (pos_ < s_.size() && s_[pos_] == '!' && (pos_ + 1 >= s_.size() || s_[pos_ + 1] != '=')) {
      ++pos_;
      // Shares the counter with Expression, since a long run of "!" recurses just as parentheses
      // do.
      if (++depth_ > 64) return Fail("nested too deeply");
      NodePtr inner = Unary();
      --depth_;
      return inner ? Make(Op::Not, std::move(inner)) : nullptr;
    }
    return Primary();
  }

  NodePtr Primary() {
    Skip();
    if (Accept("(")) {
      NodePtr inner = Expression();
      if (!inner) return nullptr;
      if (!Accept(")")) return Fail("expected ')'");
      return inner;
    }
    if (pos_ < s_.size() && s_[pos_] == 'n') {
      ++pos_;
      return Make(Op::N);
    }
    if (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_]))) {
      uint64_t v = 0;
      while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_]))) {
        // Tested before each digit is added, so the largest value that gets through is 100000000 *
        // 10 + 9, far from overflowing.
        if (v > 100000000) return Fail("number too large");
        v = v * 10 + static_cast<uint64_t>(s_[pos_++] - '0');
      }
      auto node = Make(Op::Number);
      node->value = v;
      return node;
    }
    return Fail(pos_ < s_.size() ? "unexpected '" + std::string(1, s_[pos_]) + "'"
                                 : "unexpected end");
  }

  bool Accept(std::string_view token) {
    // Spaces are skipped even when the token does not match, which later reads would do anyway.
    // Skip stops at the end, so substr gets a valid position.
    Skip();
    if (s_.substr(pos_, token.size()) != token) return false;
    pos_ += token.size();
    return true;
  }
  void Skip() {
    while (pos_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[pos_]))) ++pos_;
  }
  NodePtr Fail(std::string why) {
    // The first failure is kept, as it is nearest the cause. Columns count from 1 within the
    // trimmed expression.
    if (error.empty()) error = why + " at column " + std::to_string(pos_ + 1);
    return nullptr;
  }

  std::string_view s_;
  size_t pos_ = 0;
  int depth_ = 0;
};

std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// The value of `key=` within the ';'-separated header, or nothing.
std::optional<std::string_view> Field(std::string_view header, std::string_view key) {
  size_t at = 0;
  while (at <= header.size()) {
    const size_t end = std::min(header.find(';', at), header.size());
    std::string_view part = Trim(header.substr(at, end - at));
    if (part.substr(0, key.size()) == key) {
      std::string_view rest = Trim(part.substr(key.size()));
      // Requiring "=" next keeps a longer key from matching: for "plural", a part "plurals=2"
      // leaves "s=2" and is passed over.
      if (!rest.empty() && rest.front() == '=') return Trim(rest.substr(1));
    }
    at = end + 1;
  }
  return std::nullopt;
}

}  // namespace

PluralForms::PluralForms() {
  auto rule = Make(Op::NotEq, Make(Op::N), Make(Op::Number));
  // Make leaves a Number at 0, so the right operand gets its 1 here. The tree is n != 1: count 1
  // gives form 0, count 5 gives form 1.
  rule->b->value = 1;
  root_ = std::move(rule);
}

// Defaulted here, where Node is complete, because unique_ptr needs the full type to delete it.
PluralForms::~PluralForms() = default;
// The source is left with a null root_, so FormFor must not be called on it until it is assigned a
// rule again.
PluralForms::PluralForms(PluralForms&&) noexcept = default;
PluralForms& PluralForms::operator=(PluralForms&&) noexcept = default;

std::optional<PluralForms> PluralForms::Parse(std::string_view header, std::string& error) {
  const auto count = Field(header, "nplurals");
  const auto plural = Field(header, "plural");
  if (!count || !plural) {
    error = "Plural-Forms needs both nplurals= and plural=";
    return std::nullopt;
  }
  int forms = 0;
  for (char ch : *count) {
    // The limit is tested before the next digit is added, so `forms` stays at 1009 or below and
    // cannot overflow.
    if (!std::isdigit(static_cast<unsigned char>(ch)) || forms > 100) {
      error = "nplurals is not a small number: " + std::string(*count);
      return std::nullopt;
    }
    forms = forms * 10 + (ch - '0');
  }
  // Also catches an empty "nplurals=", for which the loop above does not run.
  if (forms < 1) {
    error = "nplurals must be at least 1";
    return std::nullopt;
  }
  Parser parser(*plural);
  NodePtr root = parser.Expression();
  // Expression stops at the first thing it cannot use, so "n 1" parses as n and the leftover is
  // reported here.
  if (root && !parser.AtEnd())
    parser.error = "unexpected text at column " + std::to_string(parser.Position() + 1);
  if (!root || !parser.error.empty()) {
    error = "plural expression: " + parser.error;
    return std::nullopt;
  }
  PluralForms rule;
  rule.count_ = forms;
  rule.root_ = std::move(root);
  return rule;
}

int PluralForms::FormFor(uint64_t n) const {
  const uint64_t form = root_->Evaluate(n);
  // Compared as unsigned before narrowing to int, so a huge wrapped value also lands on the last
  // form: with 2 forms, a result of 5 gives 1.
  return form < static_cast<uint64_t>(count_) ? static_cast<int>(form) : count_ - 1;
}

}  // namespace engine
