/*
 * Removes secrets from texts the chat service returns, in two passes: first every occurrence of
 * the API key, then the token after each standalone "Bearer" word, both replaced by the
 * placeholder. Keys and tokens shorter than shortestSecret are left as they are.
 */
#include "clients/openai/KeyRedaction.h"

#include <cctype>

namespace tavlen {
namespace {

constexpr std::string_view scheme = "bearer";

// These are the characters of a b64token; a token run stops at the first other character.
bool isTokenCharacter(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return std::isalnum(byte) || c == '-' || c == '.' || c == '_' || c == '~' || c == '+' || c == '/' || c == '=';
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

bool startsWithScheme(std::string_view text, std::size_t at) {
    if (text.size() - at < scheme.size()) return false;
    for (std::size_t i = 0; i < scheme.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[at + i])) != scheme[i]) return false;
    }
    // Not the end of a longer word.
    return at == 0 || !std::isalnum(static_cast<unsigned char>(text[at - 1]));
}

std::string withoutKey(std::string_view text, std::string_view apiKey) {
    std::string result;
    result.reserve(text.size());
    std::size_t from = 0;
    // Each search resumes after the previous match, so "x KEY y KEY" becomes "x [hidden] y
    // [hidden]". The key must not be empty or the loop never advances; redacted only passes keys
    // of 8 or more characters.
    for (auto at = text.find(apiKey); at != std::string_view::npos; at = text.find(apiKey, from)) {
        result.append(text.substr(from, at - from)).append(KeyRedaction::placeholder);
        from = at + apiKey.size();
    }
    result.append(text.substr(from));
    return result;
}

// The token (RFC 6750's b64token) after each "Bearer" and its blanks.
std::string withoutBearerTokens(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (!startsWithScheme(text, i)) {
            result.push_back(text[i++]);
            continue;
        }
        std::size_t tokenStart = i + scheme.size();
        while (tokenStart < text.size() && isBlank(text[tokenStart])) ++tokenStart;
        std::size_t tokenEnd = tokenStart;
        while (tokenEnd < text.size() && isTokenCharacter(text[tokenEnd])) ++tokenEnd;
        // If no blank follows the scheme (as in "Bearertoken") or the token is under 8 characters,
        // the word is kept and scanning resumes after it, so "Bearer auth" stays intact.
        if (tokenStart == i + scheme.size() || tokenEnd - tokenStart < KeyRedaction::shortestSecret) {
            result.append(text.substr(i, scheme.size()));
            i += scheme.size();
            continue;
        }
        // The word and its blanks are kept and only the token is replaced: "Bearer abcdefgh1234"
        // becomes "Bearer [hidden]".
        result.append(text.substr(i, tokenStart - i)).append(KeyRedaction::placeholder);
        i = tokenEnd;
    }
    return result;
}

}  // namespace

std::string KeyRedaction::redacted(std::string_view text, std::string_view apiKey) {
    // The key pass runs first, so a key after "Bearer" is replaced whole. The placeholder's '[' is
    // no token character, so the second pass leaves it alone.
    if (apiKey.size() >= shortestSecret) return withoutBearerTokens(withoutKey(text, apiKey));
    return withoutBearerTokens(text);
}

AgentResponse KeyRedaction::redacted(AgentResponse reply, std::string_view apiKey) {
    if (reply.content) reply.content = redacted(*reply.content, apiKey);
    if (reply.toolCalls) {
        for (auto& call : *reply.toolCalls) call.function.arguments = redacted(call.function.arguments, apiKey);
    }
    return reply;
}

}  // namespace tavlen
