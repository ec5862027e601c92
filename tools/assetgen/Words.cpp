// Captions drawn into the per-language pictures.
#include "Art.h"

#include <map>

namespace AssetGen {

// Looks a caption up by key and picks the column for the language. A key outside the table comes
// back unchanged as its own caption, and a language other than "zh" or "ja" gets the English text,
// so ("pause", "fr") gives "PAUSE".
std::string word(const std::string& key, const std::string& language)
{
    struct Texts {
        const char* en;
        const char* zh;
        const char* ja;
    };
    // Built once, on the first call, and only read afterwards, so concurrent callers need no lock.
    // A '\n' inside a caption starts a new line when drawText draws it.
    static const std::map<std::string, Texts> words = {
        {"combo", {"COMBO", "連擊", "コンボ"}},
        {"miss", {"MISS", "失誤", "ミス"}},
        {"pause", {"PAUSE", "暫停", "ポーズ"}},
        {"resume", {"Resume", "繼續", "つづける"}},
        {"exit", {"Exit", "離開", "やめる"}},
        {"again", {"Retry", "再試一次", "リトライ"}},
        {"watchad", {"Watch ad: get a buff", "看廣告領取增益", "広告を見てバフ獲得"}},
        {"clear", {"Stage clear", "過關", "クリア"}},
        {"nodamge", {"No damage", "無傷", "ノーダメージ"}},
        {"fullcombo", {"Full combo", "全連擊", "フルコンボ"}},
        {"remove_ad", {"Victory!\nNo more ads", "勝利！\n廣告已移除", "勝利！\n広告なし"}},
        {"start", {"TAP TO START", "點擊開始", "タップしてスタート"}},
        {"gpgs", {"Game services", "遊戲服務", "ゲームサービス"}},
        {"easymode", {"Easy mode unlocked!", "簡單模式已開放！", "イージーモード解放！"}},
        {"easymode_hint", {"Opponents walk slower", "怪物走得更慢", "敵の歩みがゆっくりに"}},
        {"speedmode", {"2x speed unlocked!", "兩倍速已開放！", "2倍速モード解放！"}},
        {"speedmode_hint", {"Faster foes, more coins", "更快的敵人，更多金幣", "速い敵、多いコイン"}},
    };
    auto found = words.find(key);
    if (found == words.end())
        return key;
    if (language == "zh")
        return found->second.zh;
    if (language == "ja")
        return found->second.ja;
    return found->second.en;
}

} // namespace AssetGen
