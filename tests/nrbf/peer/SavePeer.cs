// Peer for the save file: the exact record classes of the game, serialised by .NET's
// BinaryFormatter. "write FILE" fills every member with a known non-default value and writes
// the graph; "check FILE" reads a graph and verifies every member against the same values.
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
            _process = 0.625f;
            _level = 17;
            levelMax = 120;
            processBase = 40;
            processStep = 15;
            processScale = 1.25f;
        }

        public void Check(Checker c)
        {
            c.Eq("LevelData._process", _process, 0.625f);
            c.Eq("LevelData._level", _level, 17);
            c.Eq("LevelData.levelMax", levelMax, 120);
            c.Eq("LevelData.processBase", processBase, 40);
            c.Eq("LevelData.processStep", processStep, 15);
            c.Eq("LevelData.processScale", processScale, 1.25f);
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
            id = "player-7f3a";
            name = "Trần Minh Khôi";
            countryCode = "VN";
        }

        protected void CheckPlayer(Checker c)
        {
            c.Eq("PlayerDataBase.id", id, "player-7f3a");
            c.Eq("PlayerDataBase.name", name, "Trần Minh Khôi");
            c.Eq("PlayerDataBase.countryCode", countryCode, "VN");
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
            _isNew = true;
            _totalSoftCurrency = 125000;
            _totalSoftEarn = 2000000001;
            _totalSoftSpend = -3;
            _totalHardCurrency = 42;
            _totalHardEarn = 77;
            _totalHardSpend = 35;
            _versionInstall = 103;
            _versionCurrent = 121;
            _session = 58;
            _totalPlay = 5000000000L;
            _totalTimePlay = -9223372036854775807L;
            _adInterstitial = 31;
            _adRewarded = 12;
            _adBanner = 9223372036854775807L;
            _abTesting = AbTesting;
            user_id = "";
            advertising_id = "38400000-8cf0-11bd-b23e-10b96e40000d";
            appsflyer_id = "1712345678901-1234567";
            ironSource_id = "38400000-8cf0-11bd-b23e-10b96e40000d";
        }

        protected void CheckUserBase(Checker c)
        {
            CheckPlayer(c);
            c.Eq("UserDataBase._isNew", _isNew, true);
            c.Eq("UserDataBase._totalSoftCurrency", _totalSoftCurrency, 125000);
            c.Eq("UserDataBase._totalSoftEarn", _totalSoftEarn, 2000000001);
            c.Eq("UserDataBase._totalSoftSpend", _totalSoftSpend, -3);
            c.Eq("UserDataBase._totalHardCurrency", _totalHardCurrency, 42);
            c.Eq("UserDataBase._totalHardEarn", _totalHardEarn, 77);
            c.Eq("UserDataBase._totalHardSpend", _totalHardSpend, 35);
            c.Eq("UserDataBase._versionInstall", _versionInstall, 103);
            c.Eq("UserDataBase._versionCurrent", _versionCurrent, 121);
            c.Eq("UserDataBase._session", _session, 58);
            c.Eq("UserDataBase._totalPlay", _totalPlay, 5000000000L);
            c.Eq("UserDataBase._totalTimePlay", _totalTimePlay, -9223372036854775807L);
            c.Eq("UserDataBase._adInterstitial", _adInterstitial, 31L);
            c.Eq("UserDataBase._adRewarded", _adRewarded, 12L);
            c.Eq("UserDataBase._adBanner", _adBanner, 9223372036854775807L);
            c.Eq("UserDataBase._abTesting", _abTesting, AbTesting);
            c.Eq("UserDataBase.user_id", user_id, "");
            c.Eq("UserDataBase.advertising_id", advertising_id, "38400000-8cf0-11bd-b23e-10b96e40000d");
            c.Eq("UserDataBase.appsflyer_id", appsflyer_id, "1712345678901-1234567");
            c.Eq("UserDataBase.ironSource_id", ironSource_id, "38400000-8cf0-11bd-b23e-10b96e40000d");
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
            bundleVersion = 120;
            forceVersion = "2.0.1";
            inAppUpdate = true;
            FTUE_Play = true;
            _FTUE_Character = "char_03";
            _FTUE_CharacterSelect = true;
            _FTUE_Level = "SS1_LV2";
            _FTUE_LevelVariant = "SS1_LV2";
            _timePlayToShowAd = 45.5f;
            _timePlayToShowAdReduce = 0.1f;
            _timeToWaitOpenAd = 3.25f;
            _timePlayToShowOpenAd = 90f;
            _adShowFromLevel = 3;
            _adInterOnStart = true;
            _adInterOnComplete = true;
            adShowInterFTUE = 2;
            adUseBackup = true;
            adUseBackupRewardInter = true;
            adUseBackupBannerInter = true;
            adUseOpenBackup = true;
            adUseNative = true;
            _adUseNativeClickReLoad = true;
            _adUseNativeTimeReLoad = 30.75f;
            _adUseNativeBannerHeight = -1.5e-7f;
            adUseInPlay = true;
            forceInterToReward = true;
            _rewardLevel = 250;
            _rewardByAd = 500;
            _rewardLevelScale = 0.05f;
            _reviceCountDown = 5;
            _reviceCountMax = 3;
            _reviceNoThankCountDown = 2;
            _reviceFree = 1;
            _reviceType = CurrencyType.Other;
        }

        protected void CheckConfigBase(Checker c)
        {
            c.Eq("GameConfigBase.bundleVersion", bundleVersion, 120);
            c.Eq("GameConfigBase.forceVersion", forceVersion, "2.0.1");
            c.Eq("GameConfigBase.inAppUpdate", inAppUpdate, true);
            c.Eq("GameConfigBase.FTUE_Play", FTUE_Play, true);
            c.Eq("GameConfigBase._FTUE_Character", _FTUE_Character, "char_03");
            c.Eq("GameConfigBase._FTUE_CharacterSelect", _FTUE_CharacterSelect, true);
            c.Eq("GameConfigBase._FTUE_Level", _FTUE_Level, "SS1_LV2");
            c.Eq("GameConfigBase._FTUE_LevelVariant", _FTUE_LevelVariant, "SS1_LV2");
            c.Eq("GameConfigBase._timePlayToShowAd", _timePlayToShowAd, 45.5f);
            c.Eq("GameConfigBase._timePlayToShowAdReduce", _timePlayToShowAdReduce, 0.1f);
            c.Eq("GameConfigBase._timeToWaitOpenAd", _timeToWaitOpenAd, 3.25f);
            c.Eq("GameConfigBase._timePlayToShowOpenAd", _timePlayToShowOpenAd, 90f);
            c.Eq("GameConfigBase._adShowFromLevel", _adShowFromLevel, 3);
            c.Eq("GameConfigBase._adInterOnStart", _adInterOnStart, true);
            c.Eq("GameConfigBase._adInterOnComplete", _adInterOnComplete, true);
            c.Eq("GameConfigBase.adShowInterFTUE", adShowInterFTUE, 2);
            c.Eq("GameConfigBase.adUseBackup", adUseBackup, true);
            c.Eq("GameConfigBase.adUseBackupRewardInter", adUseBackupRewardInter, true);
            c.Eq("GameConfigBase.adUseBackupBannerInter", adUseBackupBannerInter, true);
            c.Eq("GameConfigBase.adUseOpenBackup", adUseOpenBackup, true);
            c.Eq("GameConfigBase.adUseNative", adUseNative, true);
            c.Eq("GameConfigBase._adUseNativeClickReLoad", _adUseNativeClickReLoad, true);
            c.Eq("GameConfigBase._adUseNativeTimeReLoad", _adUseNativeTimeReLoad, 30.75f);
            c.Eq("GameConfigBase._adUseNativeBannerHeight", _adUseNativeBannerHeight, -1.5e-7f);
            c.Eq("GameConfigBase.adUseInPlay", adUseInPlay, true);
            c.Eq("GameConfigBase.forceInterToReward", forceInterToReward, true);
            c.Eq("GameConfigBase._rewardLevel", _rewardLevel, 250);
            c.Eq("GameConfigBase._rewardByAd", _rewardByAd, 500);
            c.Eq("GameConfigBase._rewardLevelScale", _rewardLevelScale, 0.05f);
            c.Eq("GameConfigBase._reviceCountDown", _reviceCountDown, 5);
            c.Eq("GameConfigBase._reviceCountMax", _reviceCountMax, 3);
            c.Eq("GameConfigBase._reviceNoThankCountDown", _reviceNoThankCountDown, 2);
            c.Eq("GameConfigBase._reviceFree", _reviceFree, 1);
            c.Eq("GameConfigBase._reviceType", _reviceType, CurrencyType.Other);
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
        _addMoreHere = true;
    }

    public void Check(Checker c)
    {
        CheckConfigBase(c);
        c.Eq("GameConfig._addMoreHere", _addMoreHere, true);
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
        totalWin = 64;
        totalComplete = 80;
        _isFirstTime = true;
        _levelPoint = 12.5f;
        _winPoint = 3.0e9f;
        _losePoint = -0.75f;
        _winStreak = 6;
        _loseStreak = 2;
        levelData = new Base.LevelData();
        levelData.Fill();
        shield = 0.3333333f;
        nitro = 9;
    }

    public void Check(Checker c)
    {
        CheckUserBase(c);
        c.Eq("UserData.totalWin", totalWin, 64);
        c.Eq("UserData.totalComplete", totalComplete, 80);
        c.Eq("UserData._isFirstTime", _isFirstTime, true);
        c.Eq("UserData._levelPoint", _levelPoint, 12.5f);
        c.Eq("UserData._winPoint", _winPoint, 3.0e9f);
        c.Eq("UserData._losePoint", _losePoint, -0.75f);
        c.Eq("UserData._winStreak", _winStreak, 6);
        c.Eq("UserData._loseStreak", _loseStreak, 2);
        if (levelData == null)
            c.Fail("UserData.levelData is null");
        else
            levelData.Check(c);
        c.Eq("UserData.shield", shield, 0.3333333f);
        c.Eq("UserData.nitro", nitro, 9);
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
        if (args.Length != 2 || (args[0] != "write" && args[0] != "check"))
        {
            Console.Error.WriteLine("usage: SavePeer.exe write|check FILE");
            return 2;
        }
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
