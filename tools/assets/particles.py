"""Particle effect files: XML property lists with the usual emitter keys (gravity mode)."""
import plistlib

# GL blend factors: source alpha / one gives glowing additive sparks, source alpha / one minus
# source alpha ordinary see-through particles.
SRC_ALPHA, ONE, ONE_MINUS_SRC_ALPHA = 770, 1, 771


def _emitter(texture, **k):
    d = {
        "configName": texture.rsplit(".", 1)[0],
        "maxParticles": 40, "duration": 0.3, "emitterType": 0,
        "particleLifespan": 0.6, "particleLifespanVariance": 0.2,
        "angle": 90.0, "angleVariance": 180.0, "speed": 80.0, "speedVariance": 30.0,
        "gravityx": 0.0, "gravityy": 0.0, "radialAcceleration": 0.0, "radialAccelVariance": 0.0,
        "tangentialAcceleration": 0.0, "tangentialAccelVariance": 0.0,
        # Radius mode (emitterType 1) is not used, but its keys are written as editors do.
        "maxRadius": 0.0, "maxRadiusVariance": 0.0, "minRadius": 0.0, "minRadiusVariance": 0.0,
        "rotatePerSecond": 0.0, "rotatePerSecondVariance": 0.0,
        "sourcePositionx": 0.0, "sourcePositiony": 0.0,
        "sourcePositionVariancex": 4.0, "sourcePositionVariancey": 4.0,
        "startParticleSize": 18.0, "startParticleSizeVariance": 6.0,
        "finishParticleSize": 4.0, "finishParticleSizeVariance": 2.0,
        "rotationStart": 0.0, "rotationStartVariance": 0.0, "rotationEnd": 0.0, "rotationEndVariance": 0.0,
        "startColorRed": 1.0, "startColorGreen": 1.0, "startColorBlue": 1.0, "startColorAlpha": 1.0,
        "startColorVarianceRed": 0.0, "startColorVarianceGreen": 0.0, "startColorVarianceBlue": 0.0,
        "startColorVarianceAlpha": 0.0,
        "finishColorRed": 1.0, "finishColorGreen": 1.0, "finishColorBlue": 1.0, "finishColorAlpha": 0.0,
        "finishColorVarianceRed": 0.0, "finishColorVarianceGreen": 0.0, "finishColorVarianceBlue": 0.0,
        "finishColorVarianceAlpha": 0.0,
        "blendFuncSource": SRC_ALPHA, "blendFuncDestination": ONE,
        "textureFileName": texture,
    }
    d.update(k)
    return d


PARTICLES = {
    # A ghost appears: a short purple burst of stars.
    "effect/createenemy.plist": _emitter(
        "particle_star.png", maxParticles=36, duration=0.25, particleLifespan=0.7, speed=90.0,
        startColorRed=0.8, startColorGreen=0.6, startColorBlue=1.0,
        finishColorRed=0.5, finishColorGreen=0.3, finishColorBlue=1.0),
    # A ghost turns alert: flames licking upwards for a moment.
    "effect/effect_fire.plist": _emitter(
        "particle_flame.png", maxParticles=60, duration=0.8, particleLifespan=0.5, angle=90.0,
        angleVariance=15.0, speed=70.0, speedVariance=20.0, gravityy=40.0, sourcePositionVariancex=10.0,
        sourcePositionVariancey=2.0, startParticleSize=22.0, finishParticleSize=6.0,
        startColorRed=1.0, startColorGreen=0.75, startColorBlue=0.2,
        finishColorRed=1.0, finishColorGreen=0.2, finishColorBlue=0.05),
    # A ghost is destroyed: a puff of grey smoke and white sparks.
    "effect/enemydestroy.plist": _emitter(
        "particle_soft.png", maxParticles=50, duration=0.2, particleLifespan=0.8, speed=110.0,
        speedVariance=50.0, gravityy=-30.0, startParticleSize=26.0, finishParticleSize=10.0,
        startColorRed=1.0, startColorGreen=1.0, startColorBlue=1.0,
        finishColorRed=0.55, finishColorGreen=0.55, finishColorBlue=0.6,
        blendFuncSource=SRC_ALPHA, blendFuncDestination=ONE_MINUS_SRC_ALPHA),
    # A new top score: confetti falling from the top edge for as long as the result is shown.
    "effect/result2.plist": _emitter(
        "particle_star.png", maxParticles=120, duration=-1.0, particleLifespan=4.0,
        particleLifespanVariance=1.0, angle=270.0, angleVariance=25.0, speed=60.0, speedVariance=30.0,
        gravityy=-40.0, sourcePositionVariancex=240.0, sourcePositionVariancey=0.0,
        startParticleSize=16.0, finishParticleSize=12.0, rotationEnd=360.0, rotationEndVariance=180.0,
        startColorRed=0.9, startColorGreen=0.6, startColorBlue=0.5,
        startColorVarianceRed=0.3, startColorVarianceGreen=0.4, startColorVarianceBlue=0.5,
        finishColorRed=0.9, finishColorGreen=0.6, finishColorBlue=0.5, finishColorAlpha=0.6,
        finishColorVarianceRed=0.3, finishColorVarianceGreen=0.4, finishColorVarianceBlue=0.5,
        blendFuncSource=SRC_ALPHA, blendFuncDestination=ONE_MINUS_SRC_ALPHA),
}


def particle_bytes(path):
    d = dict(PARTICLES[path])
    # Whole numbers stay integers, every other value a real, as particle readers expect.
    for k, v in d.items():
        if isinstance(v, float) and k in ("maxParticles", "emitterType"):
            d[k] = int(v)
    return plistlib.dumps(d, fmt=plistlib.FMT_XML, sort_keys=True)
