// Peer for the save file: the exact record classes of the game, serialised by .NET's
// BinaryFormatter. "write FILE" fills every member with a known non-default value and writes
// the graph; "check FILE" reads a graph and verifies every member against the same values.
// A third argument "changed" picks the second value set, in which every member also differs
// from the game's constructor default (the first set keeps a few of those, such as a reward of
// 500), so that a member the game's reader drops cannot pass for its default either way.
//
// Built twice from this one file, so that the records live in an assembly of the game's name:
//   mcs -target:library -out:Assembly-CSharp.dll SavePeer.cs
//   mcs -define:SAVE_PEER_MAIN -r:Assembly-CSharp.dll -out:SavePeer.exe SavePeer.cs
using System;
using System.Collections.Generic;
using System.Globalization;
using System.IO;
using System.Runtime.Serialization.Formatters.Binary;

#if !SAVE_PEER_MAIN
public static class Values
{
    public static bool Changed;

    public static T V<T>(T standard, T changed)
    {
        return Changed ? changed : standard;
    }
}

namespace Base
{
    [Serializable]
    public enum CurrencyType { Level = 0, Ad = 1, Soft = 2, Hard = 3, Other = 5 }

    [Serializable]
    public class LevelData
    {
        private float _process;
        private int _level;
        public int levelMax;
        public int processBase;
        public int processStep;
        public float processScale;

        public void Fill()
        {
            _process = Values.V(0.625f, 12.5f);
            _level = Values.V(17, 11);
            levelMax = Values.V(120, 40);
            processBase = Values.V(40, 300);
            processStep = Values.V(15, 25);
            processScale = Values.V(1.25f, 1.5f);
        }

        public void Check(Checker c)
        {
            c.Eq("LevelData._process", _process, Values.V(0.625f, 12.5f));
            c.Eq("LevelData._level", _level, Values.V(17, 11));
            c.Eq("LevelData.levelMax", levelMax, Values.V(120, 40));
            c.Eq("LevelData.processBase", processBase, Values.V(40, 300));
            c.Eq("LevelData.processStep", processStep, Values.V(15, 25));
            c.Eq("LevelData.processScale", processScale, Values.V(1.25f, 1.5f));
        }
    }

    [Serializable]
    public class PlayerDataBase
    {
        public string id;
        public string name;
        public string countryCode;

        protected void FillPlayer()
        {
            id = Values.V("player-7f3a", "u-42");
            name = Values.V("Trần Minh Khôi", (string)null);
            countryCode = Values.V("VN", "DE");
        }

        protected void CheckPlayer(Checker c)
        {
            c.Eq("PlayerDataBase.id", id, Values.V("player-7f3a", "u-42"));
            c.Eq("PlayerDataBase.name", name, Values.V("Trần Minh Khôi", (string)null));
            c.Eq("PlayerDataBase.countryCode", countryCode, Values.V("VN", "DE"));
        }
    }

    [Serializable]
    public class UserDataBase : PlayerDataBase
    {
        private bool _isNew;
        private int _totalSoftCurrency;
        private int _totalSoftEarn;
        private int _totalSoftSpend;
        private int _totalHardCurrency;
        private int _totalHardEarn;
        private int _totalHardSpend;
        private int _versionInstall;
        private int _versionCurrent;
        private int _session;
        private long _totalPlay;
        private long _totalTimePlay;
        private long _adInterstitial;
        private long _adRewarded;
        private long _adBanner;
        private string _abTesting;
        public string user_id;
        public string advertising_id;
        public string appsflyer_id;
        public string ironSource_id;

        protected void FillUserBase()
        {
            FillPlayer();
            _isNew = Values.V(true, true);
            _totalSoftCurrency = Values.V(125000, -20);
            _totalSoftEarn = Values.V(2000000001, 2147483647);
            _totalSoftSpend = Values.V(-3, 11);
            _totalHardCurrency = Values.V(42, 5);
            _totalHardEarn = Values.V(77, 6);
            _totalHardSpend = Values.V(35, 1);
            _versionInstall = Values.V(103, 88);
            _versionCurrent = Values.V(121, 90);
            _session = Values.V(58, 13);
            _totalPlay = Values.V(5000000000L, 9000000000L);
            _totalTimePlay = Values.V(-9223372036854775807L, -5L);
            _adInterstitial = Values.V(31, 31L);
            _adRewarded = Values.V(12, 12L);
            _adBanner = Values.V(9223372036854775807L, 9223372036854775807L);
            _abTesting = Values.V(AbTesting, "C");
            user_id = Values.V("", "");
            advertising_id = Values.V("38400000-8cf0-11bd-b23e-10b96e40000d", "ad-1");
            appsflyer_id = Values.V("1712345678901-1234567", "af-2");
            ironSource_id = Values.V("38400000-8cf0-11bd-b23e-10b96e40000d", "is-3");
        }

        protected void CheckUserBase(Checker c)
        {
            CheckPlayer(c);
            c.Eq("UserDataBase._isNew", _isNew, Values.V(true, true));
            c.Eq("UserDataBase._totalSoftCurrency", _totalSoftCurrency, Values.V(125000, -20));
            c.Eq("UserDataBase._totalSoftEarn", _totalSoftEarn, Values.V(2000000001, 2147483647));
            c.Eq("UserDataBase._totalSoftSpend", _totalSoftSpend, Values.V(-3, 11));
            c.Eq("UserDataBase._totalHardCurrency", _totalHardCurrency, Values.V(42, 5));
            c.Eq("UserDataBase._totalHardEarn", _totalHardEarn, Values.V(77, 6));
            c.Eq("UserDataBase._totalHardSpend", _totalHardSpend, Values.V(35, 1));
            c.Eq("UserDataBase._versionInstall", _versionInstall, Values.V(103, 88));
            c.Eq("UserDataBase._versionCurrent", _versionCurrent, Values.V(121, 90));
            c.Eq("UserDataBase._session", _session, Values.V(58, 13));
            c.Eq("UserDataBase._totalPlay", _totalPlay, Values.V(5000000000L, 9000000000L));
            c.Eq("UserDataBase._totalTimePlay", _totalTimePlay, Values.V(-9223372036854775807L, -5L));
            c.Eq("UserDataBase._adInterstitial", _adInterstitial, Values.V(31L, 31L));
            c.Eq("UserDataBase._adRewarded", _adRewarded, Values.V(12L, 12L));
            c.Eq("UserDataBase._adBanner", _adBanner, Values.V(9223372036854775807L, 9223372036854775807L));
            c.Eq("UserDataBase._abTesting", _abTesting, Values.V(AbTesting, "C"));
            c.Eq("UserDataBase.user_id", user_id, Values.V("", ""));
            c.Eq("UserDataBase.advertising_id", advertising_id, Values.V("38400000-8cf0-11bd-b23e-10b96e40000d", "ad-1"));
            c.Eq("UserDataBase.appsflyer_id", appsflyer_id, Values.V("1712345678901-1234567", "af-2"));
            c.Eq("UserDataBase.ironSource_id", ironSource_id, Values.V("38400000-8cf0-11bd-b23e-10b96e40000d", "is-3"));
        }

        // Longer than 127 UTF-8 bytes, so its length prefix takes two bytes.
        const string AbTesting =
            "group=B;variant=ramp_speed_plus;cohort=2024-06;notes=This text is long enough that "
            + "its length needs a second byte in the prefix. Ünïcødé ✓";
    }

    [Serializable]
    public class GameConfigBase
    {
        public int bundleVersion;
        public string forceVersion;
        public bool inAppUpdate;
        public bool FTUE_Play;
        private string _FTUE_Character;
        private bool _FTUE_CharacterSelect;
        private string _FTUE_Level;
        private string _FTUE_LevelVariant;
        private float _timePlayToShowAd;
        private float _timePlayToShowAdReduce;
        private float _timeToWaitOpenAd;
        private float _timePlayToShowOpenAd;
        private int _adShowFromLevel;
        private bool _adInterOnStart;
        private bool _adInterOnComplete;
        public int adShowInterFTUE;
        public bool adUseBackup;
        public bool adUseBackupRewardInter;
        public bool adUseBackupBannerInter;
        public bool adUseOpenBackup;
        public bool adUseNative;
        private bool _adUseNativeClickReLoad;
        private float _adUseNativeTimeReLoad;
        private float _adUseNativeBannerHeight;
        public bool adUseInPlay;
        public bool forceInterToReward;
        private int _rewardLevel;
        private int _rewardByAd;
        private float _rewardLevelScale;
        private int _reviceCountDown;
        private int _reviceCountMax;
        private int _reviceNoThankCountDown;
        private int _reviceFree;
        private CurrencyType _reviceType;

        protected void FillConfigBase()
        {
            bundleVersion = Values.V(120, 1207);
            forceVersion = Values.V("2.0.1", "3.1.4");
            inAppUpdate = Values.V(true, false);
            FTUE_Play = Values.V(true, false);
            _FTUE_Character = Values.V("char_03", (string)null);
            _FTUE_CharacterSelect = Values.V(true, true);
            _FTUE_Level = Values.V("SS1_LV2", "SS2_LV5");
            _FTUE_LevelVariant = Values.V("SS1_LV2", "b");
            _timePlayToShowAd = Values.V(45.5f, 31.5f);
            _timePlayToShowAdReduce = Values.V(0.1f, 7.25f);
            _timeToWaitOpenAd = Values.V(3.25f, 2.5f);
            _timePlayToShowOpenAd = Values.V(90f, 44f);
            _adShowFromLevel = Values.V(3, -4);
            _adInterOnStart = Values.V(true, false);
            _adInterOnComplete = Values.V(true, false);
            adShowInterFTUE = Values.V(2, 6);
            adUseBackup = Values.V(true, true);
            adUseBackupRewardInter = Values.V(true, true);
            adUseBackupBannerInter = Values.V(true, true);
            adUseOpenBackup = Values.V(true, true);
            adUseNative = Values.V(true, true);
            _adUseNativeClickReLoad = Values.V(true, false);
            _adUseNativeTimeReLoad = Values.V(30.75f, 61f);
            _adUseNativeBannerHeight = Values.V(-1.5e-7f, 180.5f);
            adUseInPlay = Values.V(true, true);
            forceInterToReward = Values.V(true, true);
            _rewardLevel = Values.V(250, -1);
            _rewardByAd = Values.V(500, 0);
            _rewardLevelScale = Values.V(0.05f, -0.5f);
            _reviceCountDown = Values.V(5, -7);
            _reviceCountMax = Values.V(3, -1);
            _reviceNoThankCountDown = Values.V(2, 9);
            _reviceFree = Values.V(1, 4);
            _reviceType = Values.V(CurrencyType.Other, CurrencyType.Hard);
        }

        protected void CheckConfigBase(Checker c)
        {
            c.Eq("GameConfigBase.bundleVersion", bundleVersion, Values.V(120, 1207));
            c.Eq("GameConfigBase.forceVersion", forceVersion, Values.V("2.0.1", "3.1.4"));
            c.Eq("GameConfigBase.inAppUpdate", inAppUpdate, Values.V(true, false));
            c.Eq("GameConfigBase.FTUE_Play", FTUE_Play, Values.V(true, false));
            c.Eq("GameConfigBase._FTUE_Character", _FTUE_Character, Values.V("char_03", (string)null));
            c.Eq("GameConfigBase._FTUE_CharacterSelect", _FTUE_CharacterSelect, Values.V(true, true));
            c.Eq("GameConfigBase._FTUE_Level", _FTUE_Level, Values.V("SS1_LV2", "SS2_LV5"));
            c.Eq("GameConfigBase._FTUE_LevelVariant", _FTUE_LevelVariant, Values.V("SS1_LV2", "b"));
            c.Eq("GameConfigBase._timePlayToShowAd", _timePlayToShowAd, Values.V(45.5f, 31.5f));
            c.Eq("GameConfigBase._timePlayToShowAdReduce", _timePlayToShowAdReduce, Values.V(0.1f, 7.25f));
            c.Eq("GameConfigBase._timeToWaitOpenAd", _timeToWaitOpenAd, Values.V(3.25f, 2.5f));
            c.Eq("GameConfigBase._timePlayToShowOpenAd", _timePlayToShowOpenAd, Values.V(90f, 44f));
            c.Eq("GameConfigBase._adShowFromLevel", _adShowFromLevel, Values.V(3, -4));
            c.Eq("GameConfigBase._adInterOnStart", _adInterOnStart, Values.V(true, false));
            c.Eq("GameConfigBase._adInterOnComplete", _adInterOnComplete, Values.V(true, false));
            c.Eq("GameConfigBase.adShowInterFTUE", adShowInterFTUE, Values.V(2, 6));
            c.Eq("GameConfigBase.adUseBackup", adUseBackup, Values.V(true, true));
            c.Eq("GameConfigBase.adUseBackupRewardInter", adUseBackupRewardInter, Values.V(true, true));
            c.Eq("GameConfigBase.adUseBackupBannerInter", adUseBackupBannerInter, Values.V(true, true));
            c.Eq("GameConfigBase.adUseOpenBackup", adUseOpenBackup, Values.V(true, true));
            c.Eq("GameConfigBase.adUseNative", adUseNative, Values.V(true, true));
            c.Eq("GameConfigBase._adUseNativeClickReLoad", _adUseNativeClickReLoad, Values.V(true, false));
            c.Eq("GameConfigBase._adUseNativeTimeReLoad", _adUseNativeTimeReLoad, Values.V(30.75f, 61f));
            c.Eq("GameConfigBase._adUseNativeBannerHeight", _adUseNativeBannerHeight, Values.V(-1.5e-7f, 180.5f));
            c.Eq("GameConfigBase.adUseInPlay", adUseInPlay, Values.V(true, true));
            c.Eq("GameConfigBase.forceInterToReward", forceInterToReward, Values.V(true, true));
            c.Eq("GameConfigBase._rewardLevel", _rewardLevel, Values.V(250, -1));
            c.Eq("GameConfigBase._rewardByAd", _rewardByAd, Values.V(500, 0));
            c.Eq("GameConfigBase._rewardLevelScale", _rewardLevelScale, Values.V(0.05f, -0.5f));
            c.Eq("GameConfigBase._reviceCountDown", _reviceCountDown, Values.V(5, -7));
            c.Eq("GameConfigBase._reviceCountMax", _reviceCountMax, Values.V(3, -1));
            c.Eq("GameConfigBase._reviceNoThankCountDown", _reviceNoThankCountDown, Values.V(2, 9));
            c.Eq("GameConfigBase._reviceFree", _reviceFree, Values.V(1, 4));
            c.Eq("GameConfigBase._reviceType", _reviceType, Values.V(CurrencyType.Other, CurrencyType.Hard));
        }
    }
}

[Serializable]
public class GameConfig : Base.GameConfigBase
{
    private bool _addMoreHere;

    public void Fill()
    {
        FillConfigBase();
        _addMoreHere = Values.V(true, false);
    }

    public void Check(Checker c)
    {
        CheckConfigBase(c);
        c.Eq("GameConfig._addMoreHere", _addMoreHere, Values.V(true, false));
    }
}

[Serializable]
public class UserData : Base.UserDataBase
{
    public int totalWin;
    public int totalComplete;
    private bool _isFirstTime;
    private float _levelPoint;
    private float _winPoint;
    private float _losePoint;
    private int _winStreak;
    private int _loseStreak;
    public Base.LevelData levelData;
    public float shield;
    public int nitro;

    public void Fill()
    {
        FillUserBase();
        totalWin = Values.V(64, 17);
        totalComplete = Values.V(80, 23);
        _isFirstTime = Values.V(true, false);
        _levelPoint = Values.V(12.5f, 3.75f);
        _winPoint = Values.V(3.0e9f, 0f);
        _losePoint = Values.V(-0.75f, 2f);
        _winStreak = Values.V(6, 4);
        _loseStreak = Values.V(2, 1);
        levelData = new Base.LevelData();
        levelData.Fill();
        shield = Values.V(0.3333333f, 0.3333333f);
        nitro = Values.V(9, -2);
    }

    public void Check(Checker c)
    {
        CheckUserBase(c);
        c.Eq("UserData.totalWin", totalWin, Values.V(64, 17));
        c.Eq("UserData.totalComplete", totalComplete, Values.V(80, 23));
        c.Eq("UserData._isFirstTime", _isFirstTime, Values.V(true, false));
        c.Eq("UserData._levelPoint", _levelPoint, Values.V(12.5f, 3.75f));
        c.Eq("UserData._winPoint", _winPoint, Values.V(3.0e9f, 0f));
        c.Eq("UserData._losePoint", _losePoint, Values.V(-0.75f, 2f));
        c.Eq("UserData._winStreak", _winStreak, Values.V(6, 4));
        c.Eq("UserData._loseStreak", _loseStreak, Values.V(2, 1));
        if (levelData == null)
            c.Fail("UserData.levelData is null");
        else
            levelData.Check(c);
        c.Eq("UserData.shield", shield, Values.V(0.3333333f, 0.3333333f));
        c.Eq("UserData.nitro", nitro, Values.V(9, -2));
    }
}

[Serializable]
public class GameData
{
    public GameConfig gameConfig;
    public UserData userData;
}

public class Checker
{
    public int Failures;

    public void Fail(string what)
    {
        Console.Error.WriteLine("MISMATCH " + what);
        Failures++;
    }

    public void Eq<T>(string member, T actual, T expected)
    {
        if (EqualityComparer<T>.Default.Equals(actual, expected))
            return;
        Fail(member + ": got " + Show(actual) + ", expected " + Show(expected));
    }

    static string Show(object value)
    {
        if (value == null)
            return "null";
        if (value is string)
            return "\"" + value + "\"";
        if (value is float)
            return ((float)value).ToString("R", CultureInfo.InvariantCulture);
        return Convert.ToString(value, CultureInfo.InvariantCulture);
    }
}

#else
public static class SavePeer
{
    static GameData Build()
    {
        var data = new GameData();
        data.gameConfig = new GameConfig();
        data.gameConfig.Fill();
        data.userData = new UserData();
        data.userData.Fill();
        return data;
    }

    static int Write(string path)
    {
        using (var stream = File.Create(path))
            new BinaryFormatter().Serialize(stream, Build());
        return 0;
    }

    static int Check(string path)
    {
        object root;
        using (var stream = File.OpenRead(path))
            root = new BinaryFormatter().Deserialize(stream);
        var data = root as GameData;
        if (data == null)
        {
            Console.Error.WriteLine("MISMATCH root is " + (root == null ? "null" : root.GetType().FullName));
            return 1;
        }
        var c = new Checker();
        if (data.gameConfig == null)
            c.Fail("GameData.gameConfig is null");
        else
            data.gameConfig.Check(c);
        if (data.userData == null)
            c.Fail("GameData.userData is null");
        else
            data.userData.Check(c);
        if (c.Failures > 0)
        {
            Console.Error.WriteLine(c.Failures + " member(s) differ");
            return 1;
        }
        Console.WriteLine("OK");
        return 0;
    }

    public static int Main(string[] args)
    {
        if (args.Length < 2 || args.Length > 3 || (args[0] != "write" && args[0] != "check")
            || (args.Length == 3 && args[2] != "changed"))
        {
            Console.Error.WriteLine("usage: SavePeer.exe write|check FILE [changed]");
            return 2;
        }
        Values.Changed = args.Length == 3;
        try
        {
            return args[0] == "write" ? Write(args[1]) : Check(args[1]);
        }
        catch (Exception e)
        {
            Console.Error.WriteLine("ERROR " + e);
            return 3;
        }
    }
}
#endif
